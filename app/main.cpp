#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ksv-host"));

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("KSV"));
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    frame.resize(1024, 700);
    frame.show();
    return QApplication::exec();
}
