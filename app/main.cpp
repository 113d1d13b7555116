#include "app/tf_main.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    korvala::setUpApplication(argv[0]);
    korvala::TfMain fMain;
    fMain.show();
    application.exec();
    return 0;
}
