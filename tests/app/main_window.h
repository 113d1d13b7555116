/*
 * Builds a real TfMain for tests and finds its widgets by object name, where an absent name or
 * another type gives null. Ending the process becomes the counter `ended`, so a test outlives it.
 */
#pragma once

#include "app/file_name_edit.h"
#include "app/mask_edit.h"
#include "app/tf_main.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <string>

namespace korvala::testing {

// The main window under test, found by its controls' names; the process
// ending is only counted.
struct MainWindow {
    TfMain window;
    int ended = 0;

    MainWindow()
    {
        window.setProcessEnder([this] { ++ended; });
    }

    template <typename T = QWidget> T* child(const char* name)
    {
        return window.findChild<T*>(QString::fromLatin1(name));
    }
    QPushButton* button(int n) { return child<QPushButton>(("Button" + std::to_string(n)).c_str()); }
    QLineEdit* sourceEdit() { return child<FileNameEdit>("FileNameEdit1")->lineEdit(); }
    MaskEdit* maskEdit(int n) { return child<MaskEdit>(("MaskEdit" + std::to_string(n)).c_str()); }

    // True once the window is reported active; qWaitForWindowActive() runs the event loop until
    // then or its timeout, so check the result.
    bool showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

}  // namespace korvala::testing
