// The host's frame as an MDI program's: its menus, the window list and its keys, the windows
// arranged within the area without the frame growing, the status bar's long texts cut short, the
// program's icon drawn from its SVG.
#include "ElidedLabel.h"
#include "HostStatusBar.h"
#include "HostWindow.h"
#include "WindowMenu.h"

#include "vcl/DialogWindow.h"
#include "vcl/MdiPlacement.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

QStringList menuTitles(const QMainWindow& window)
{
    QStringList titles;
    for (const QAction* menu : window.menuBar()->actions())
        titles.append(menu->text());
    return titles;
}

QAction* actionNamed(const QMainWindow& window, const char* name)
{
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

QStringList entries(const WindowMenu& menu)
{
    QStringList texts;
    for (const QAction* entry : menu.WindowActions())
        texts.append(entry->isChecked() ? QStringLiteral("[x] ") + entry->text() : entry->text());
    return texts;
}

// A child window of that title whose contents ask for `least` at the smallest.
QMdiSubWindow* addWindow(QMdiArea& area, const QString& title, const QSize& least = {200, 150})
{
    auto* contents = new QWidget;
    contents->setMinimumSize(least);
    QMdiSubWindow* window = area.addSubWindow(contents);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->show();
    return window;
}

QString outside(const QMdiArea& area)
{
    const QRect room = area.viewport()->rect();
    QStringList out;
    for (const QMdiSubWindow* window : area.subWindowList()) {
        if (!room.contains(window->geometry()))
            out.append(QStringLiteral("%1 at %2,%3 %4x%5")
                           .arg(window->windowTitle())
                           .arg(window->x())
                           .arg(window->y())
                           .arg(window->width())
                           .arg(window->height()));
    }
    return out.join(QStringLiteral("; "));
}

} // namespace

class HostWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        frame_ = std::make_unique<HostWindow>();
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    }
    void cleanup() { frame_.reset(); }

    void theMenusOfAnMdiProgram();
    void theWindowListFollowsTheActiveWindow();
    void theKeysMoveBetweenAndCloseTheWindows();
    void arrangingKeepsTheFrameAndEveryWindowInside_data();
    void arrangingKeepsTheFrameAndEveryWindowInside();
    void aWindowPastTheEdgeComesBackInside();
    void aLongStatusTextIsCutShortAndTheFrameKeepsItsWidth();
    void theProgramIconIsDrawnFromItsSvg();
    void messageBoxesAreDialogsAsWideAsTheirTitles_data();
    void messageBoxesAreDialogsAsWideAsTheirTitles();

private:
    std::unique_ptr<HostWindow> frame_;
};

void HostWindowTest::theMenusOfAnMdiProgram()
{
    QCOMPARE(menuTitles(*frame_), QStringList({"&Arquivo", "&Relatórios", "&Janelas", "Aj&uda"}));
    QAction* quit = actionNamed(*frame_, "actSair");
    QVERIFY(quit);
    QCOMPARE(quit->text(), QStringLiteral("&Sair"));
    QCOMPARE(quit->shortcut(), QKeySequence(QKeySequence::Quit));
    QVERIFY(frame_->findChild<QMenu*>("mnuArquivo")->actions().contains(quit));
    QAction* about = actionNamed(*frame_, "actSobre");
    QVERIFY(about);
    QVERIFY(frame_->findChild<QMenu*>("mnuAjuda")->actions().contains(about));
}

void HostWindowTest::theWindowListFollowsTheActiveWindow()
{
    QMdiArea& area = *frame_->mdiArea();
    const WindowMenu& menu = *frame_->windowMenu();
    QCOMPARE(entries(menu), QStringList());
    QMdiSubWindow* first = addWindow(area, QStringLiteral("Rateio de Despesas/Receitas"));
    addWindow(area, QStringLiteral("Visualizar: Custos & Receitas"));
    QMdiSubWindow* third = addWindow(area, QStringLiteral("Visualizar: Receitas"));
    area.setActiveSubWindow(third);
    QCOMPARE(entries(menu),
             QStringList({"&1 Rateio de Despesas/Receitas", "&2 Visualizar: Custos && Receitas",
                          "[x] &3 Visualizar: Receitas"}));

    // Choosing an entry brings its window to the front, minimised or not.
    first->showMinimized();
    menu.WindowActions().at(0)->trigger();
    QCOMPARE(area.activeSubWindow(), first);
    QVERIFY(!first->isMinimized());
    QCOMPARE(entries(menu).at(0), QStringLiteral("[x] &1 Rateio de Despesas/Receitas"));

    // A window closed leaves the list.
    third->close();
    QTRY_COMPARE(menu.WindowActions().size(), 2);
}

void HostWindowTest::theKeysMoveBetweenAndCloseTheWindows()
{
    QMdiArea& area = *frame_->mdiArea();
    QMdiSubWindow* first = addWindow(area, QStringLiteral("Um"));
    QMdiSubWindow* second = addWindow(area, QStringLiteral("Dois"));
    area.setActiveSubWindow(first);
    QApplication::setActiveWindow(frame_.get());
    QTest::keySequence(frame_.get(), QKeySequence(Qt::CTRL | Qt::Key_F6));
    QCOMPARE(area.activeSubWindow(), second);
    QTest::keySequence(frame_.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6));
    QCOMPARE(area.activeSubWindow(), first);
    QPointer<QMdiSubWindow> closing = first;
    QTest::keySequence(frame_.get(), QKeySequence(Qt::CTRL | Qt::Key_F4));
    QTRY_VERIFY(!closing);
    QCOMPARE(area.subWindowList(), QList<QMdiSubWindow*>{second});
}

void HostWindowTest::arrangingKeepsTheFrameAndEveryWindowInside_data()
{
    QTest::addColumn<bool>("tile");
    QTest::newRow("Cascata") << false;
    QTest::newRow("Lado a lado") << true;
}

// Four previews that ask for more than a quarter of the area each, and a screen of a fixed size:
// arranged, the frame keeps its size and each window stands inside the area.
void HostWindowTest::arrangingKeepsTheFrameAndEveryWindowInside()
{
    QFETCH(bool, tile);
    QMdiArea& area = *frame_->mdiArea();
    const QSize frameSize = frame_->size();
    QMdiSubWindow* screen = addWindow(area, QStringLiteral("Tela"), {456, 245});
    screen->setFixedSize(screen->size());
    QList<QMdiSubWindow*> previews;
    for (int index = 1; index <= 4; ++index)
        previews.append(addWindow(area, QStringLiteral("Visualizar %1").arg(index), {560, 330}));
    QCoreApplication::processEvents();
    QCOMPARE(outside(area), QString());

    QAction* arrange = actionNamed(*frame_, tile ? "actLadoALado" : "actCascata");
    arrange->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(frame_->size(), frameSize);
    QCOMPARE(outside(area), QString());
    QCOMPARE(screen->size(), screen->minimumSize()); // its own size, arranged or not
    const QSize room = area.viewport()->size();
    for (const QMdiSubWindow* preview : previews) {
        // No strip: a cascaded window keeps most of the area, a tiled one its cell at least.
        QVERIFY2(preview->height() >= (tile ? room.height() / 2 : room.height() * 2 / 3),
                 qPrintable(QString::number(preview->height())));
    }
    // Arranging again, the other way, changes nothing of the frame either.
    actionNamed(*frame_, tile ? "actCascata" : "actLadoALado")->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(frame_->size(), frameSize);
    QCOMPARE(outside(area), QString());
}

void HostWindowTest::aWindowPastTheEdgeComesBackInside()
{
    QMdiArea& area = *frame_->mdiArea();
    const QSize room = area.viewport()->size();
    auto* contents = new QWidget;
    QMdiSubWindow* window = area.addSubWindow(contents);
    window->setGeometry(room.width() - 100, room.height() - 50, 400, 300);
    window->show();
    QCOMPARE(outside(area), QString());
    QCOMPARE(window->size(), QSize(400, 300));

    // A frame made smaller takes its windows along; a window too large for it is made smaller.
    frame_->resize(500, 360);
    QTRY_COMPARE(outside(area), QString());

    // A new preview takes the whole area.
    auto* preview = new QWidget;
    QMdiSubWindow* filled = area.addSubWindow(preview);
    vcl::MdiPlacement::fill(*filled);
    filled->show();
    QCOMPARE(filled->geometry(), area.viewport()->rect());
}

void HostWindowTest::aLongStatusTextIsCutShortAndTheFrameKeepsItsWidth()
{
    const int width = frame_->width();
    gul::DatabaseSettings database;
    database.dialect = gul::SqlDialect::Sqlite;
    database.database = QStringLiteral("/srv/ksv/gestao.sqlite");
    frame_->status()->ShowSession(QStringLiteral("ANA"), QStringLiteral("0001"), database);
    const QString folder = QStringLiteral("/srv/relatórios/%1").arg(QString(300, u'x'));
    frame_->status()->ShowFileWritten(folder + QStringLiteral("/rateio.pdf"));
    frame_->statusBar()->showMessage(
        QStringLiteral("A conexão com o servidor foi perdida: %1").arg(QString(400, u'y')));
    QCoreApplication::processEvents();
    QCOMPARE(frame_->width(), width);
    QVERIFY(frame_->minimumSizeHint().width() < width);
    // The text itself stays whole; only what is shown is cut short.
    auto* message = frame_->status()->findChild<ElidedLabel*>("lblMensagem");
    QVERIFY(message);
    QVERIFY(message->text().endsWith(QString(400, u'y')));
    QVERIFY2(message->shownText().endsWith(QStringLiteral("…")), qPrintable(message->shownText()));
    QVERIFY(message->geometry().right() < frame_->width());
    // Who works where stays whole: the message gives way first.
    auto* session = frame_->status()->findChild<ElidedLabel*>("lblSessao");
    QCOMPARE(session->shownText(), session->text());
}

void HostWindowTest::theProgramIconIsDrawnFromItsSvg()
{
    const QIcon icon = HostWindow::icon();
    QVERIFY(!icon.isNull());
    // Drawn at any size from the drawing, not scaled from a picture: the SVG engine of Qt.
    for (const int side : {16, 48, 96}) {
        const QImage image = icon.pixmap(side, side).toImage();
        QCOMPARE(image.size(), QSize(side, side));
        QVERIFY2(qAlpha(image.pixel(side / 2, side / 2)) == 255, "the icon is empty");
    }
}

void HostWindowTest::messageBoxesAreDialogsAsWideAsTheirTitles_data()
{
    QTest::addColumn<bool>("about");
    QTest::newRow("a short message") << false;
    QTest::newRow("Ajuda › Sobre") << true;
}

// A short message under a long title, and the about box: no minimise or maximise button asked
// of the window manager, and room for the whole title beside its buttons.
void HostWindowTest::messageBoxesAreDialogsAsWideAsTheirTitles()
{
    QFETCH(bool, about);
    struct Shown {
        QString title;
        Qt::WindowFlags flags;
        int width = 0;
        int titleWidth = 0;
    };
    std::optional<Shown> shown;
    QTimer look;
    look.setInterval(10);
    connect(&look, &QTimer::timeout, this, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || shown)
            return;
        shown =
            Shown{box->windowTitle(), box->windowFlags(), box->width(), vcl::TitleBarWidth(*box)};
        box->accept();
    });
    look.start();
    if (about)
        actionNamed(*frame_, "actSobre")->trigger();
    else
        vcl::ExecMessageBox(QMessageBox::Warning, HostWindow::title(), QStringLiteral("Pronto."),
                            frame_.get());
    QVERIFY(shown);
    QVERIFY2(about ? shown->title.startsWith(QStringLiteral("Sobre "))
                   : shown->title == HostWindow::title(),
             qPrintable(shown->title));
    // The window's hints name its buttons one by one, and neither of those.
    QVERIFY(shown->flags & Qt::CustomizeWindowHint);
    QVERIFY(!(shown->flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(shown->flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(shown->flags & Qt::WindowCloseButtonHint);
    QVERIFY2(shown->width >= shown->titleWidth,
             qPrintable(QStringLiteral("%1 < %2").arg(shown->width).arg(shown->titleWidth)));
}

QTEST_MAIN(HostWindowTest)
#include "tst_hostwindow.moc"
