#pragma once
// A shown grid over the products dataset of the model's tests, with its message boxes and its
// exception hook answered by the test: questions are recorded and answered with `answer`, failures
// are recorded as they reach the hook. Keys go where a user's keys go: the focused widget.

#include "uikit/grid/GridExceptions.h"
#include "uikit/grid/TDBGridBr.h"
#include "uikit/grid/TDBGridInplaceEditBR.h"
#include "uikit/tests/DataSetModelFixture.h"

#include "platform/result/PlatformExceptions.h"

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

namespace kv::uikit::test {

struct Question {
    GridMessageKind kind;
    std::string text;
    std::string caption;
};

struct Failure {
    std::string message;
    int code = 0;   // EKovexControl's code; 0 for others
};

struct GridHarness {
    TDBGridBr grid;
    std::vector<Question> asked;
    GridAnswer answer = GridAnswer::Yes;
    std::vector<Failure> failures;
    GridExceptionHandler previous;

    explicit GridHarness(TDataSource* source)
    {
        grid.MessageBox = [this](QWidget*, GridMessageKind kind, const std::string& text, const std::string& caption) {
            asked.push_back({kind, text, caption});
            return kind == GridMessageKind::Confirm ? answer : GridAnswer::Ok;
        };
        previous = SetGridExceptionHandler([this](QObject*, std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const EKovexControl& e) {
                failures.push_back({e.Message(), e.Code()});
            } catch (const std::exception& e) {
                failures.push_back({e.what(), 0});
            }
        });
        grid.setDataSource(source);
        grid.resize(420, 240);
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
        QApplication::processEvents();
    }
    ~GridHarness() { SetGridExceptionHandler(previous); }
    GridHarness(const GridHarness&) = delete;
    GridHarness& operator=(const GridHarness&) = delete;

    QWidget* focused() { return QApplication::focusWidget() ? QApplication::focusWidget() : &grid; }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(focused(), k, mods);
        QApplication::processEvents();
    }
    void type(const char* text)
    {
        QTest::keyClicks(focused(), QString::fromUtf8(text));
        QApplication::processEvents();
    }
    QString editorText() { return grid.InplaceEditor() ? grid.InplaceEditor()->text() : QString(); }
    QString cell(int row, int column) { return grid.Model().index(row, column).data().toString(); }
};

} // namespace kv::uikit::test
