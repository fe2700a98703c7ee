// Saving one capture, on the save thread after the window is back: the name
// checked, the file encoded (a .bmp as the system describes the bitmap, or a
// .png by the system's codec), written complete under a temporary name and
// given the first free name of the naming.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "capture/capture_naming.h"
#include "capture/capture_problem.h"
#include "capture/save/dib_save.h"
#include "capture/save/save_format.h"
#include "platform/file_io.h"

namespace glint {

// A temporary file made on the save thread while the capture is taken, so
// the save starts on a file already there; used when the capture's name
// points into the same directory.
struct PreparedFile {
    std::wstring directory;
    std::optional<PendingFile> file;
};

// Everything a save needs, taken when the capture is.
struct SaveRequest {
    SaveFormat format = SaveFormat::Bmp;
    std::wstring prefix;
    bool counterNaming = true;
    // The counter shown at the capture. With saves of earlier captures still
    // under way, the counter goes on from where the last of them leaves it
    // instead, as the label will show once they are done.
    std::int16_t counterShown = 0;
    bool afterEarlierSaves = false;
    // The clock at the capture, for time-stamp naming.
    LocalDate date{};
    LocalTime time{};
    ClipboardKept clipboard = ClipboardKept::Capture;
    std::optional<DibPixels> picture;        // nothing when the bitmap could not be read
    std::shared_ptr<PreparedFile> prepared;  // none, or made by the job before this one
};

struct SaveOutcome {
    CaptureProblem problem;
    // The counter to show after this save (counter naming, saved).
    std::optional<std::int16_t> counter;
};

// Saves the capture; never throws (a lack of memory is a failed write).
SaveOutcome SaveCapture(const SaveRequest& request, CounterChain& chain);

}  // namespace glint
