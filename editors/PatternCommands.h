#pragma once

class TFormPatternEdit;

// The store's two operations that open pattern editors. Editors are modeless: both return
// at once with the editor shown.

// Opens one more editor, for a new pattern.
TFormPatternEdit* PatternNew();

// Opens the editor of pattern rId, or, when one is open already, only restores it if it is
// minimized; it is neither reloaded nor brought to the front.
TFormPatternEdit* PatternEdit(int rId);
