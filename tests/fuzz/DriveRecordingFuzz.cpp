// A --record / --replay file (JSON Lines: a header, then one line per fixed step).
#include "fuzz/LoaderFuzz.h"
#include "game/RunHarness/DriveRecording.h"

using namespace crumple;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto recording = DriveRecording::Parse(fuzz::Text(data, size), "fuzz.jsonl", error);
    if (!recording) return 0;
    // What was read must write back in the format it came in.
    (void)DriveRecording::FormatHeader(recording->header);
    for (const auto& step : recording->steps)
        (void)DriveRecording::FormatStep(step);
    return 0;
}
