/*
 * Turns the stages of a run into progress output. The base class keeps the percentage and the
 * latest text and calls two hooks, which the derived classes fill in as plain lines, JSON lines or
 * one redrawn bar; byte counts reach only the JSON form. The factory at the end picks the form,
 * and a bar needs Finish so that later output starts on a fresh line.
 */
#include "cli/stage_display.h"

#include "cli/feature_output.h"
#include "cli/terminal.h"
#include "engine/engine_texts.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <iostream>

namespace vorlane::cli {

namespace {

constexpr int kStepPercent = 10;
constexpr std::size_t kBarCells = 20;

// The longest start of text with at most width characters, whole UTF-8
// sequences only.
std::string FirstCharacters(const std::string& text, std::size_t width)
{
    // Bytes of the form 10xxxxxx continue a sequence, so only the others count as characters. The
    // cut falls just before the first character too many: "aéb" with width 2 gives "aé", which is
    // three bytes.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == width)
                return text.substr(0, i);
            ++count;
        }
    }
    return text;
}

} // namespace

// The cap keeps an engine with more stages than the bar has steps from going past 100.
void StageDisplay::Step() { m_percent = std::min(100, m_percent + kStepPercent); }

void StageDisplay::FirstStep()
{
    Step();
    ShowStep();
}

void StageDisplay::AdvanceStage(const std::string& statusText)
{
    Step();
    // An engine with fewer stages than the tools engine ends full all the same.
    if (statusText == kCompleteStatus)
        m_percent = 100;
    ShowStep();
    m_text = statusText;
    ShowText();
}

void StageLines::ShowText() { m_out << Text() << std::endl; }

void StageJsonLines::ShowText()
{
    // Each stage counts its bytes afresh; without the reset its first percentages would be dropped
    // as already shown.
    m_shownPercent = 0;
    m_shownEnd = false;
    Line(0, 0);
}

void StageJsonLines::ReportBytes(std::uint64_t done, std::uint64_t total)
{
    // A total of 0 would divide by zero below, and after a stage's end line its further reports
    // are dropped.
    if (total == 0 || done > total || m_shownEnd)
        return;
    // No archive comes near 2^64 / 100 bytes.
    const std::uint64_t percent = done * 100 / total;
    // Of 1000 bytes, 15 are 1 % and give a line, 19 are still 1 % and give none, 20 give the next.
    if (done == total) {
        m_shownEnd = true;
    } else if (percent <= m_shownPercent) {
        return;
    }
    m_shownPercent = percent;
    Line(done, total);
}

void StageJsonLines::Line(std::uint64_t done, std::uint64_t total)
{
    const nlohmann::ordered_json line{{"stage", Text()}, {"done", done}, {"total", total}};
    // With the replace handler, text that is not valid UTF-8 gets replacement characters; the
    // default handler would throw.
    m_out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << std::endl;
}

void StageBar::Redraw()
{
    // Back to the start of the line; blanks cover what a longer line left
    // (no escape sequences, so a plain terminal shows it as well).
    const std::string line = ProgressBarLine(Percent(), Text(), m_columns);
    const std::size_t width = DisplayWidth(line);
    m_out << '\r' << line;
    if (width < m_drawnWidth)
        m_out << std::string(m_drawnWidth - width, ' ');
    m_out << std::flush;
    m_drawnWidth = std::max(width, m_drawnWidth);
    m_drawn = true;
}

void StageBar::Finish()
{
    // Only a drawn bar leaves a line open, so a second call writes nothing.
    if (m_drawn)
        m_out << '\n' << std::flush;
    m_drawn = false;
}

std::string ProgressBarLine(int percent, const std::string& text, std::size_t columns)
{
    // 35 percent fills 20 * 35 / 100 = 7 cells. The clamp also keeps the number within three
    // digits, without which the padding below would wrap around.
    const int clamped = std::clamp(percent, 0, 100);
    const std::size_t filled = kBarCells * static_cast<std::size_t>(clamped) / 100;
    std::string line = "[" + std::string(filled, '#') + std::string(kBarCells - filled, '-') + "] ";
    const std::string number = std::to_string(clamped);
    line += std::string(3 - number.size(), ' ') + number + "%";
    if (!text.empty())
        line += " " + text;
    // The last column stays free: a full line could wrap, and '\r' would then no longer lead back
    // to the bar's start.
    return FirstCharacters(line, columns > 1 ? columns - 1 : 0);
}

std::unique_ptr<StageDisplay> StageDisplayForThisProcess(bool quiet, bool json)
{
    // Asked before quiet, so JSON progress is written even when both are set.
    if (json)
        return std::make_unique<StageJsonLines>(std::cerr);
    if (quiet)
        return std::make_unique<StageLines>(NullStream());
    if (IsTerminal(STDERR_FILENO))
        return std::make_unique<StageBar>(std::cerr, TerminalColumns(STDERR_FILENO));
    return std::make_unique<StageLines>(std::cerr);
}

} // namespace vorlane::cli
