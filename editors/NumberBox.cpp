#include "NumberBox.h"

#include <limits>

QSpinBox* NewNumberBox(QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, std::numeric_limits<qint32>::max());
    box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    box->setValue(0);
    return box;
}
