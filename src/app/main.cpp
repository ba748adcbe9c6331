#include "app/app_icon.h"
#include "app/main_window.h"
#include "app/user_prompts.h"
#include "sys/strings.h"
#include "vorlane/version.h"

#include <QApplication>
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

    vorlane::app::DialogPrompts prompts;
    vorlane::app::MainWindow window(prompts, vorlane::GetCurrentDir(), [](const vorlane::WideString& line) {
        std::cout << vorlane::WideToNarrow(line) << '\n';
    });
    // The program lasts as long as its window; how the window ended does not matter.
    window.exec();
    return 0;
}
