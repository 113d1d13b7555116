// korvala-screenshot OUT.png: the main window with a few log lines, drawn
// off screen and saved as a PNG image.
#include "app/tf_main.h"
#include "commands/commands.h"
#include "commands/sample_file.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvala-screenshot OUT.png\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    korvala::setUpApplication("korvala");

    korvala::TfMain fMain;
    fMain.setProcessEnder([] {});
    for (std::string_view line : korvala::SampleLines)
        fMain.appendLog(line);
    fMain.appendLog("");
    fMain.appendLogMessage("- Всего пунктов: 4");
    if (auto* edit = fMain.findChild<QLineEdit*>(QStringLiteral("edit")))
        edit->setText(QStringLiteral("/home/geodesist/points/TEST_Varlex.txt"));
    fMain.show();
    QApplication::processEvents();

    if (!fMain.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
