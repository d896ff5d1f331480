#pragma once

#include <QObject>

namespace fuzz {

// The key rule a report screen binds to its value edits' OnKeyPress: no sign, and at most
// IntegerDigits digits before the decimal comma and DecimalDigits after it
// (Consiste::MaxNumber). Published as a handler, so the edit runs it for every character typed
// or pasted, as it runs the screen's.
class NumberKeyRules : public QObject {
    Q_OBJECT

public:
    static constexpr int IntegerDigits = 10;
    static constexpr int DecimalDigits = 2;

    Q_INVOKABLE void edtKeyPress(QObject* Sender, char& Key);
};

} // namespace fuzz
