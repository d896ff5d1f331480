#pragma once

#include "vcl/TForm.h"

// A form whose definition names a property its label lacks.
class TTestBrokenForm : public vcl::TForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TTestBrokenForm(QWidget* parent = nullptr);
    ~TTestBrokenForm() override;

    static int living() { return living_; }

private:
    static inline int living_ = 0;
};

// A form whose creation handler fails.
class TTestFailingForm : public vcl::TForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TTestFailingForm(QWidget* parent = nullptr);
    ~TTestFailingForm() override;

    Q_INVOKABLE void FormCreate(QObject* Sender);

    static int living() { return living_; }

private:
    static inline int living_ = 0;
};
