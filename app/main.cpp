#include "app/tf_main.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    korvala::setUpApplication(argv[0]);
    korvala::TfMain fMain;
    // Qt reads the command line as the system gives it (UTF-16 on Windows).
    if (const QStringList args = QApplication::arguments(); args.size() > 1)
        fMain.openWithFile(args.at(1));
    fMain.show();
    application.exec();
    return 0;
}
