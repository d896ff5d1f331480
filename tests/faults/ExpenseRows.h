#pragma once

#include <QSqlDatabase>
#include <QString>

// Titles and their shares made by SQL in a database of the test seed, enough of them that a
// report run is still reading when a test steps in: `count` titles due in 2026 across the five
// companies, each with one share, on SQLite or Firebird. Empty on success, else the database's
// reason.
QString addExpenseRows(QSqlDatabase database, int count);

// How many rows a fault test's report makes: KSV_FAULTS_ROWS, else `fallback`.
int faultRowCount(int fallback);
