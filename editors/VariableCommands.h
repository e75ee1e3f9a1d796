#pragma once

class QWidget;

// The store's two variable operations that go through the variable dialog. The dialog is
// owned by AOwner while it is open and released before they return, also on failure. They
// write the database and set DataBase->Modified only when the user confirms with OK; the
// caller refreshes its lists.

// Asks for a new variable and inserts it last in the list.
void VariableNew(QWidget* AOwner);

// Edits the name and value of variable vId; its type never changes. An unknown vId does
// nothing. A stored value the dialog cannot read (a damaged project file) is shown through
// the error report, and nothing changes.
void VariableEdit(QWidget* AOwner, int vId);
