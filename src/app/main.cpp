#include "app/app_icon.h"
#include "app/main_window.h"
#include "app/user_prompts.h"
#include "app/window_run.h"
#include "engine/engine_kind.h"
#include "l10n/kit_languages.h"
#include "sys/startup_signals.h"
#include "sys/strings.h"
#include "vorlane/version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSet>
#include <QStringList>

#include <iostream>
#include <optional>

namespace {

QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The options that the GUI application takes out of the arguments itself.
const QSet<QString> kToolkitOptions{
    QStringLiteral("platform"),
    QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),
    QStringLiteral("reverse"),
    QStringLiteral("session"),
    QStringLiteral("style"),
    QStringLiteral("stylesheet"),
    QStringLiteral("widgetcount"),
    QStringLiteral("display"),
    QStringLiteral("geometry"),
    QStringLiteral("title"),
    QStringLiteral("name"),
    QStringLiteral("dialogs"),
    QStringLiteral("nograb"),
    QStringLiteral("dograb"),
    QStringLiteral("visual"),
    QStringLiteral("qmljsdebugger"),
    QStringLiteral("fn"),
    QStringLiteral("font"),
    QStringLiteral("bg"),
    QStringLiteral("background"),
    QStringLiteral("fg"),
    QStringLiteral("foreground"),
    QStringLiteral("btn"),
    QStringLiteral("button"),
    QStringLiteral("im"),
    QStringLiteral("inputstyle"),
    QStringLiteral("ncols"),
    QStringLiteral("cmap"),
};

// An option that neither the program nor the toolkit knows, if one was
// given: found before the GUI application exists, so no display is needed
// to say that the command line is wrong.
std::optional<QString> UnknownOption(const QStringList& arguments, const QList<QCommandLineOption>& options)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options);
    static_cast<void>(parser.parse(arguments)); // the names it did not know are all that matter here
    for (const QString& name : parser.unknownOptionNames()) {
        if (!kToolkitOptions.contains(name)) {
            return name;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    // Before any disposition of ours: what was ignored stays ignored.
    vorlane::RecordStartupSignals();
    QCoreApplication::setApplicationName(QStringLiteral("vorlane"));
    QCoreApplication::setApplicationVersion(FromView(vorlane::kVersion));
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Removes optional installfeatures from an install kit."));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays help on commandline options."));
    const QCommandLineOption versionOption(QStringLiteral("version"), QStringLiteral("Displays version information."));
    const QCommandLineOption engineOption(
        QStringLiteral("engine"), QStringLiteral("How updateSite.zip is rewritten: direct (the default) or tools."),
        FromView(vorlane::kEngineChoices));
    // -v is --verbose, as in vorlane-cli.
    const QCommandLineOption verboseOption(QStringList{QStringLiteral("v"), QStringLiteral("verbose")},
                                           QStringLiteral("Echoes every properties line read for a kit."));
    const QCommandLineOption languageOption(
        QStringLiteral("language"),
        QStringLiteral("Shows the names from deploy/install_CODE.properties, else the file of its first two "
                       "letters, else install_en.properties (the default: en)."),
        QStringLiteral("CODE"));
    parser.addOptions({helpOption, versionOption, engineOption, verboseOption, languageOption});
    parser.addPositionalArgument(QStringLiteral("KIT"),
                                 QStringLiteral("The kit folder, or any file in it, to load at start-up."),
                                 QStringLiteral("[KIT]"));
    // --help and --version need no display: they are answered before the GUI
    // application exists. Anything else is read once that has taken its own
    // options (-platform, -style, ...) out of the arguments.
    const bool parsed = parser.parse(arguments);
    if (parsed && parser.isSet(helpOption)) {
        // Without an application object the parser knows no program name.
        std::cout
            << parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("vorlane")).toStdString();
        return 0;
    }
    if (parsed && parser.isSet(versionOption)) {
        std::cout << vorlane::VersionText("vorlane");
        return 0;
    }

    if (const std::optional<QString> unknown =
            UnknownOption(arguments, {helpOption, versionOption, engineOption, verboseOption, languageOption})) {
        std::cerr << "vorlane: Unknown option '" << unknown->toStdString() << "'.\nTry 'vorlane --help'.\n";
        return 2;
    }

    QApplication application(argc, argv);
    if (!parser.parse(QApplication::arguments())) {
        std::cerr << "vorlane: " << parser.errorText().toStdString() << "\nTry 'vorlane --help'.\n";
        return 2;
    }
    if (parser.positionalArguments().size() > 1) {
        std::cerr << "vorlane: give at most one KIT\nTry 'vorlane --help'.\n";
        return 2;
    }
    vorlane::EngineKind engine = vorlane::kDefaultEngine;
    if (parser.isSet(engineOption)) {
        const std::optional<vorlane::EngineKind> chosen =
            vorlane::ParseEngineKind(parser.value(engineOption).toStdString());
        if (!chosen) {
            std::cerr << "vorlane: unknown engine \"" << parser.value(engineOption).toStdString() << "\" (choose "
                      << vorlane::kEngineChoices << ")\n";
            return 2;
        }
        engine = *chosen;
    }

    const std::string language = parser.isSet(languageOption) ? parser.value(languageOption).toStdString()
                                                              : std::string(vorlane::kDefaultLanguage);
    if (!vorlane::IsLanguageCode(language)) {
        std::cerr << "vorlane: --language takes a code of letters, digits, \"_\" and \"-\" (such as de or pt_BR), "
                     "not \""
                  << language << "\"\nTry 'vorlane --help'.\n";
        return 2;
    }

    // Lets the desktop match the window to its desktop entry and icon.
    QApplication::setDesktopFileName(FromView(vorlane::kApplicationId));
    QApplication::setWindowIcon(vorlane::app::AppIcon());

    vorlane::PropertiesTrace trace;
    if (parser.isSet(verboseOption)) {
        trace = [](const vorlane::WideString& line) { std::cout << vorlane::WideToNarrow(line) << '\n'; };
    }
    vorlane::app::DialogPrompts prompts;
    vorlane::app::MainWindow window(prompts, trace);
    // Before the window shows, so a warning about the tools engine comes first.
    window.Controller().SetEngine(engine);
    // Given here, it wins over the language chosen in the window last time.
    if (parser.isSet(languageOption)) {
        window.Controller().Session().SetLanguage(language);
    }
    window.show();
    // Chosen as one chosen in the window, with the same checks and messages.
    if (!parser.positionalArguments().isEmpty()) {
        window.Controller().ChooseKit(parser.positionalArguments().constFirst());
    }
    return vorlane::app::RunUntilClosed(window);
}
