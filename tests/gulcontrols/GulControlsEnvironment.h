#pragma once

#include "TGulControlsForm.h"

#include "PackageTestEnvironment.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QTest>

#include <memory>

// _gul loaded as the host loads it, with the messages recorded, and the test window made afresh
// for every test, active and ready for keys.
class GulControlsEnvironment : public testsupport::PackageTestEnvironment {
public:
    GulControlsEnvironment() : PackageTestEnvironment(QStringLiteral("_gul")) {}

    TGulControlsForm* openForm()
    {
        vcl::Application()->CreateForm(form_);
        if (!QTest::qWaitForWindowActive(form_))
            return nullptr;
        return form_;
    }

    void closeForm()
    {
        vcl::Application()->FreeForm(form_);
        form_ = nullptr;
        messages().clear();
    }

    // Gives the control the focus as a click would, and forgets what that ran.
    static bool focus(QWidget* control)
    {
        control->setFocus(Qt::MouseFocusReason);
        return QTest::qWaitFor([control] { return QApplication::focusWidget() == control; });
    }

private:
    TGulControlsForm* form_ = nullptr;
};

// A test of the host controls: _gul loaded once for all its tests, the test window made afresh for
// each one.
class GulControlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { environment_.start(); }
    void cleanupTestCase() { environment_.stop(); }
    void init() { QVERIFY((form_ = environment_.openForm())); }
    void cleanup() { environment_.closeForm(); }

protected:
    GulControlsEnvironment environment_;
    TGulControlsForm* form_ = nullptr;
};
