#pragma once

#include "commands/window_model.h"
#include "textio/line_list.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QCheckBox;
class QUrl;

namespace korvala {

namespace Ui {
class TfMain;
}

// The room a check box's indicator takes before its caption.
int checkBoxIndicatorRoom(const QCheckBox& box);

// Where the browse dialog of the code table field opens: the starter
// tables shipped with the program in `programFolder`; empty where there
// are none.
QString starterCodeTableFolder(const QString& programFolder);

// The user's guide, one HTML file with its pictures.
QString guideName();
// Where the program shipped its guide, `programFolder` being where the
// program is; empty where there is none.
QString guideFile(const QString& programFolder);

// Start-up of the application object: its title from the executable's name
// (the title of every dialog) and its icon.
void setUpApplication(const char* argv0);

// The main window, fMain. Its controls and their settings come from the form
// tf_main.ui; the commands work on it through WindowModel.
class TfMain : public QWidget, public WindowModel {
    Q_OBJECT

public:
    explicit TfMain(QWidget* parent = nullptr);
    ~TfMain() override;

    std::string sourceFileName() const override;
    // The current directory.
    std::string workingFolder() const override { return {}; }
    void showDrawingFileName(const std::string& fileName) override;
    // The three parameter fields, "Ширина имени", "Отметка в Z" and
    // "Атрибуты блока".
    Settings settings() const override;
    void clearLog() override;
    void appendLog(std::string_view line) override;
    void appendLogMessage(std::string_view line) override;
    // The busy cursor says it all.
    void reportStage(Stage) override {}
    void reportProgress(std::int64_t, std::int64_t) override {}
    void loadLog(const std::string& fileName) override;
    void saveLog(const std::string& fileName) override;
    const LineList& logLines() const override;
    void setCommandEnabled(Command command, bool enabled) override;
    void showMessage(const std::string& text) override;
    void focusSourceFileName() override;
    void runReadSource() override;
    void endProcess() override;
    std::optional<PointFormatChoice> choosePointFormat(const PointFormatQuestion& question) override;
    bool firstLineIsPoint(std::string_view firstLine) override;
    void showWarnings(const PointFileWarnings& warnings) override;

    // How the guide is opened (in the browser), and the program's folder
    // it is looked for from. Tests put an observer in its place.
    void setGuideOpener(std::function<bool(const QUrl&)> opener, const QString& programFolder);

    // How the process ends ("ВЫХОД", "Abort"): at once, exit code 0, nothing
    // flushed. Tests put an observer in its place.
    void setProcessEnder(std::function<void()> ender);
    // A file named on the command line ("Open with"): into the file field
    // as if typed.
    void openWithFile(const QString& fileName);

    // Runs a command under the busy cursor; whatever it throws is shown in
    // the error dialog. Every handler goes through here.
    void runGuarded(const std::function<void()>& command);

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void FileNameEdit1Change();
    // "Просмотр": the drawing named in the drawing-name field, in a window
    // of its own.
    void Button6Click();
    // F1: the user's guide in the browser.
    void openGuide();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void maskMismatch();
    // "Просмотр" can be pressed while the drawing it would show exists.
    void updatePreviewButton();

    std::unique_ptr<Ui::TfMain> ui;
    LineList lines_;
    std::function<void()> processEnder_;
    std::function<bool(const QUrl&)> guideOpener_;
    QString guideFolder_;
};

}  // namespace korvala
