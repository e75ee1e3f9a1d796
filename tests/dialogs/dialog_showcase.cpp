// Shows one of the shared dialogs over an empty main window until it is answered, for the
// screenshots in docs/. Usage: tarvolin_dialog_showcase about|confirm|information
#include "About.h"
#include "ErrorReport.h"
#include "ImageCatalogue.h"
#include "MessageBox.h"
#include "Translation.h"

#include <QMainWindow>
#include <QTimer>

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    InstallJapaneseTranslation(application);
    QApplication::setWindowIcon(TImageCatalogue::Instance().ApplicationIcon());
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("about");

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarvolin"));
    window.setGeometry(40, 40, 720, 480);
    window.show();
    QTimer::singleShot(200, [&] {
        if (what == QLatin1String("about")) {
            TAboutBox box(&window);
            box.exec();
        } else if (what == QLatin1String("information")) {
            ShowInformation(&window, QStringLiteral("削除できません(使用中など)。"));
        } else {
            // A confirmation as the drop of a file onto a pattern asks it, with the
            // type symbols of the catalogues: 📄 𝗔 📅 𝟭 📈.
            const QString text
                = QStringLiteral("ファイル名を変更します。\r\n"
                                 "フォルダ： /home/user/写真\r\n"
                                 "ドロップファイル名： IMG_0001.jpg\r\n"
                                 "パターン組合結果： 旅行_2024-07-12_001.jpg\r\n\r\n"
                                 "パターンの部品： 📄 元ファイル名 / 𝗔 文字列 / 📅 日付時刻 / 𝟭 数値 / 📈 数値");
            ShowMessageCentered(&window, text, TMsgDlgType::Confirmation, TMsgDlgBtn::OK | TMsgDlgBtn::Cancel,
                                TMsgDlgBtn::OK);
        }
        application.quit();
    });
    return application.exec();
}
