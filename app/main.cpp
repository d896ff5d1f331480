#include "HostSettings.h"
#include "HostWindow.h"

#include "frm/ReportDirectory.h"
#include "gul/Gulvira.h"
#include "gul/TdtmDBGeral.h"
#include "rtl/Exception.h"
#include "rtl/PackageLoader.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTextStream>

#include <memory>

namespace {

struct Options {
    QString configFile;
    QString module;
};

Options parseOptions(const QApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Gestão empresarial: abre os módulos de tela, como o KSV71400 "
                       "(Rateio de Despesas/Receitas)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption config(QStringList{QStringLiteral("c"), QStringLiteral("config")},
                                    QStringLiteral("Arquivo de configuração (padrão: %1).")
                                        .arg(HostSettings::defaultFileName()),
                                    QStringLiteral("arquivo"));
    const QCommandLineOption open(QStringList{QStringLiteral("o"), QStringLiteral("open")},
                                  QStringLiteral("Abre o módulo ao iniciar (ex.: PKG_KSV71400)."),
                                  QStringLiteral("módulo"));
    parser.addOption(config);
    parser.addOption(open);
    parser.process(app);
    return Options{parser.isSet(config) ? parser.value(config) : HostSettings::defaultFileName(),
                   parser.value(open)};
}

// The package the host itself stands on (with what it requires); the modules load their own.
const QString kHostPackage = QStringLiteral("_frm");

int fail(const QString& message)
{
    QTextStream(stderr) << message << '\n';
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != u"offscreen")
        QMessageBox::critical(nullptr, QStringLiteral("KSV"), message);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ksv-host"));
    QApplication::setOrganizationName(QStringLiteral("ksv"));
    QApplication::setApplicationVersion(QStringLiteral("0.1"));
    const Options options = parseOptions(app);

    HostSettings settings;
    try {
        settings = HostSettings::read(options.configFile);
    } catch (const rtl::Exception& e) {
        return fail(e.message());
    }

    auto& loader = rtl::PackageLoader::instance();
    loader.setSearchPath({settings.packageDirectory});
    try {
        loader.load(kHostPackage);
    } catch (const rtl::Exception& e) {
        return fail(e.message());
    }

    int result = 0;
    {
        gul::TdtmDBGeral dataModule;
        try {
            dataModule.Connect(settings.database, qEnvironmentVariable("KSV_DB_PASSWORD"));
        } catch (const rtl::Exception& e) {
            return fail(e.message());
        }
        frm::SetReportDirectory(settings.reportDirectory);
        Gulvira::SetSignedIn({settings.operador, settings.filial, settings.moduFili});

        HostWindow window;
        vcl::Application()->SetMdiArea(window.mdiArea());
        window.show();
        if (!options.module.isEmpty())
            window.openModule(options.module);
        result = QApplication::exec();
    }
    loader.unload(kHostPackage);
    return result;
}
