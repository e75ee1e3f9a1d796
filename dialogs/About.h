#pragma once

#include "ExeVersion.h" // GetExeVersion, re-exported for the windows

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QSvgRenderer;

// "Version. %d.%d.%d" of Major, Minor and Release; the build number is never shown.
QString FormatVersionText(const TExeVersion& version);

// The About box: a modal dialog with the program's logo, icon and version.
// The main window's About action creates it, shows it with exec() and destroys it.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QWidget* Panel1 = nullptr;
    QWidget* ProgramLogo = nullptr;
    QLabel* ImageIcon = nullptr;
    QLabel* Version = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
};
