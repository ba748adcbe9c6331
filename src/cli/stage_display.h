#pragma once

#include "engine/stage_observer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace vorlane::cli {

// Shows the stages of a trim run. The bar runs from 0 to 100 in steps of 10:
// the first step is taken before the run starts, the run's stages take the
// other nine (the tools engine's), and the closing text fills it whatever
// the engine. No pauses:
// they are for the window's display, a terminal is shown every stage as it
// comes.
class StageDisplay : public StageObserver {
public:
    // Step only, as the run's first step has no text.
    void FirstStep();
    // Step, show, then show the stage's text.
    void AdvanceStage(const std::string& statusText) override;
    // Ends the display (the bar's line) before anything else is written.
    virtual void Finish() {}

    int Percent() const { return m_percent; }

protected:
    // The bar moved on; the text is still the previous stage's.
    virtual void ShowStep() = 0;
    // A new stage's text.
    virtual void ShowText() = 0;
    const std::string& Text() const { return m_text; }

private:
    void Step();

    int m_percent = 0;
    std::string m_text;
};

// One line per stage text, flushed at once: for logs and pipes.
class StageLines : public StageDisplay {
public:
    explicit StageLines(std::ostream& out) : m_out(out) {}

protected:
    void ShowStep() override {}
    void ShowText() override;

private:
    std::ostream& m_out;
};

// One JSON object a line, flushed at once, for programs that follow a run
// (--progress=json): {"stage": text, "done": 0, "total": 0} as each stage
// begins, then, within a stage that counts its bytes, one with its bytes
// done and in all at every further 1 % and at its end.
class StageJsonLines : public StageDisplay {
public:
    explicit StageJsonLines(std::ostream& out) : m_out(out) {}
    void ReportBytes(std::uint64_t done, std::uint64_t total) override;

protected:
    void ShowStep() override {}
    void ShowText() override;

private:
    void Line(std::uint64_t done, std::uint64_t total);

    std::ostream& m_out;
    std::uint64_t m_shownPercent = 0; // of the stage's bytes, on its last line
    bool m_shownEnd = false;
};

// One terminal line, redrawn at every change: bar, percentage, stage text.
class StageBar : public StageDisplay {
public:
    StageBar(std::ostream& out, std::size_t columns) : m_out(out), m_columns(columns) {}
    void Finish() override;

protected:
    void ShowStep() override { Redraw(); }
    void ShowText() override { Redraw(); }

private:
    void Redraw();

    std::ostream& m_out;
    std::size_t m_columns;
    std::size_t m_drawnWidth = 0;
    bool m_drawn = false;
};

// "[######--------------]  30% text", cut to fit in columns - 1 characters.
std::string ProgressBarLine(int percent, const std::string& text, std::size_t columns);

// Progress goes to standard error, so that standard output holds only the
// result: JSON lines when asked for, else a bar when it is a terminal, plain
// lines otherwise, nothing at all when quiet.
std::unique_ptr<StageDisplay> StageDisplayForThisProcess(bool quiet, bool json = false);

} // namespace vorlane::cli
