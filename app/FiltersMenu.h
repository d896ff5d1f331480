#pragma once

#include "SavedFilterStore.h"

#include <QByteArray>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QSet>

#include <functional>

class QMdiArea;
class QMdiSubWindow;

namespace frm {
class TfrmDadosGerRel;
}

// The frame's "Filtros" menu, acting on the active report screen: save its filter under a name,
// apply one of the operator's filters (a relative one shows its period), rename or delete one,
// restore the values the screen had when it was made, and whether the screen opens with the
// filter it was last left with: for a screen that does, its filter as it is left (the screen
// closed, the host closing) is kept as its last, and taken when the screen is first opened. A
// failure of the store is shown, or told by a notice for what the operator did not ask for then
// (the last filter read or kept); the menu goes on.
class FiltersMenu : public QMenu {
    Q_OBJECT

public:
    using Today = std::function<QDate()>;

    FiltersMenu(QMdiArea* area, SavedFilterStore store, Today today, QWidget* parent = nullptr);

    // Keeps, as its last, the filter of every report screen of the area (the host is closing).
    void keepLastFilters();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frm::TfrmDadosGerRel* activeScreen() const;
    void rebuild();
    void addFilterActions(frm::TfrmDadosGerRel& screen);
    void screenActivated(QMdiSubWindow* window);
    void openWithLast(frm::TfrmDadosGerRel& screen);

    void saveCurrent();
    void applyNamed(const QString& name);
    void renameOne();
    void deleteOne();
    void restoreDefaults();
    void setOpensWithLast(bool opens);

    void apply(frm::TfrmDadosGerRel& screen, const QByteArray& document, const QString& name);
    void keepLast(frm::TfrmDadosGerRel& screen);
    QString chooseFilter(const QString& title, const QString& objectName);
    bool confirm(const QString& question);
    void guarded(const std::function<void()>& work);
    // A menu's command runs once its menu has closed.
    void later(std::function<void()> work);
    // For the work no one asked for (the last filter read or kept): a failure is told by a
    // notice, which stops nothing.
    void noticed(const std::function<void()>& work);

    QMdiArea* area_;
    SavedFilterStore store_;
    Today today_;
    // What each screen held when it was made, for "Restaurar padrão".
    QHash<const QObject*, QByteArray> defaults_;
    // The screens that open with their last filter, by the store's key; it is kept for them.
    QSet<QString> opensWithLast_;
};
