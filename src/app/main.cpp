#include "app/app_icon.h"
#include "app/main_window.h"
#include "app/user_prompts.h"
#include "engine/engine_kind.h"
#include "sys/strings.h"
#include "vorlane/version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <iostream>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Boxes without a caption of their own show the program file's name.
    QApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    // Lets the desktop match the window to its desktop entry and icon.
    QApplication::setDesktopFileName(
        QString::fromUtf8(vorlane::kApplicationId.data(), static_cast<qsizetype>(vorlane::kApplicationId.size())));
    QApplication::setWindowIcon(vorlane::app::AppIcon());

    QApplication::setApplicationVersion(
        QString::fromUtf8(vorlane::kVersion.data(), static_cast<qsizetype>(vorlane::kVersion.size())));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Removes optional installfeatures from an install kit."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QString choices =
        QString::fromLatin1(vorlane::kEngineChoices.data(), static_cast<qsizetype>(vorlane::kEngineChoices.size()));
    const QCommandLineOption engineOption(
        QStringLiteral("engine"), QStringLiteral("How updateSite.zip is rewritten: direct (the default) or tools."),
        choices);
    parser.addOption(engineOption);
    parser.addPositionalArgument(QStringLiteral("KIT"),
                                 QStringLiteral("The kit folder, or any file in it, to load at start-up."),
                                 QStringLiteral("[KIT]"));
    parser.process(application);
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

    vorlane::app::DialogPrompts prompts;
    vorlane::app::MainWindow window(prompts, vorlane::GetCurrentDir(), [](const vorlane::WideString& line) {
        std::cout << vorlane::WideToNarrow(line) << '\n';
    });
    window.Session().SetEngine(engine);
    // Chosen as one chosen in the window, with the same checks and messages.
    if (!parser.positionalArguments().isEmpty())
        window.ChooseKit(parser.positionalArguments().constFirst());
    // The program lasts as long as its window; how the window ended does not matter.
    window.exec();
    return 0;
}
