#include "tests/support/WidgetTestSupport.h"

#include "shell/widgets/GuardedDialog.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <stdexcept>

namespace vellora {

class GuardedDialogTest : public QObject {
    Q_OBJECT

private slots:
    void FailureInAHandlerComesOutOfExec();
    void DialogRunsAgainAfterAFailure();
};

namespace {

// OK runs whatever the test gives it, guarded as every OK handler of the window's dialogs is.
class ProbeDialog : public GuardedDialog {
public:
    explicit ProbeDialog(std::function<void()> handler)
        : onOk(std::move(handler))
    {
    }

    void accept() override
    {
        Guard([this] {
            onOk();
            GuardedDialog::accept();
        });
    }

private:
    std::function<void()> onOk;
};

void PressOk(QWidget& modal)
{
    static_cast<QDialog&>(modal).accept();
}

} // namespace

// A caller that knows only a QDialog still gets the failure, after the dialog has closed.
void GuardedDialogTest::FailureInAHandlerComesOutOfExec()
{
    ProbeDialog dialog([] { throw std::runtime_error("inside OK"); });
    QDialog& plain = dialog;
    const ModalAnswer answer(PressOk);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, plain.exec());
    QVERIFY(answer.Answered());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// The failure is given once: the next run of the same dialog ends as its handler says.
void GuardedDialogTest::DialogRunsAgainAfterAFailure()
{
    bool fail = true;
    ProbeDialog dialog([&fail] {
        if (std::exchange(fail, false)) {
            throw std::bad_alloc();
        }
    });
    {
        const ModalAnswer answer(PressOk);
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, dialog.exec());
    }
    const ModalAnswer answer(PressOk);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(answer.Answered());
}

} // namespace vellora

QTEST_MAIN(vellora::GuardedDialogTest)
#include "GuardedDialogTest.moc"
