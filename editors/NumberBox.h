#pragma once

#include <QSpinBox>

// The whole-number box of the value dialogs: 0 to 2147483647 with spin buttons; digits only,
// and a value typed outside the range is brought to the nearer bound.
QSpinBox* NewNumberBox(QWidget* parent);
