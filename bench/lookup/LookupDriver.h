#pragma once

#include "IdleWatch.h"
#include "Samples.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class QDialog;
class QTableView;
class QWidget;

// One typed key in the lookup dialog's filter and the rows the list must show after it.
struct KeyStep {
    QString label; // "0", "l", "⌫"
    int key = 0;   // Qt::Key
    char text = 0; // the character it types; 0 for Backspace
    int expectedRows = 0;
};

// A lookup as the user runs it: "Lista" chosen, the lookup button clicked, keys typed in the
// dialog's filter, the dialog cancelled.
struct LookupCase {
    QString name;
    QWidget* listChoice = nullptr; // the group's "Lista" radio button
    QWidget* button = nullptr;     // its lookup button
    std::function<void()> beforeClick;
    int expectedRows = 0;
    QList<KeyStep> keys;
};

struct LookupTimes {
    Samples firstListing;      // the first click of the run
    Samples listing;           // every later click
    std::vector<Samples> keys; // per step of the case's keys, over the repetitions
    Samples allKeys;
    QString failure; // empty when every repetition went as expected
};

// Times a lookup on the real screen: from the lookup button's click to the dialog listing every
// row, drawn, with the event loop idle; and each typed key until the list shows the rows the
// filter keeps, drawn, idle again.
class LookupDriver {
public:
    explicit LookupDriver(IdleWatch& idle);

    LookupTimes run(const LookupCase& lookup, int repetitions);

private:
    bool repetition(const LookupCase& lookup, LookupTimes& times, bool first);
    void typeKey(const LookupCase& lookup, LookupTimes& times, int step);
    void fail(const QString& why);
    // Fails with `failure` unless the step under way reaches idle in time.
    void expectIdle(const QString& failure);
    QTableView* grid() const;
    int paintsSince(int mark) const { return paints_ - mark; }

    IdleWatch& idle_;
    QElapsedTimer clock_;
    QTimer stepWatchdog_;
    QString stepFailure_;
    QPointer<QDialog> dialog_;
    QString failure_;
    int paints_ = 0;
    bool listed_ = false;
};
