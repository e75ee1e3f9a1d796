#pragma once

class QWidget;

// Screen readers read a control by its accessible name. Buttons, check boxes and menu entries
// have theirs from their captions, and a field from the label set as its buddy; the others
// (lists, fields beside a label, buttons that show only an icon) get one here, when their
// window is first shown, from what a sighted user reads for them: the label before them in
// their layout, else their tool tip, else the hint they show when empty.
namespace AccessibleNames {

// Names the controls of window that have none.
void NameControls(QWidget* window);

// Names the controls of every window of the program as it is shown for the first time.
void InstallForEveryWindow();

} // namespace AccessibleNames
