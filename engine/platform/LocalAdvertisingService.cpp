#include "engine/platform/LocalAdvertisingService.h"
#include "engine/core/Log.h"
#include "engine/core/StoredFile.h"
#include "engine/platform/AdvertisingOverlay.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Engine.h"
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crumple {
namespace {

// "2026-12-24T16:30:05Z" for the log file.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// Far more than a long session writes; past it the log moves to ads.log.1 (replacing the one before) and
// starts again, so it never grows without limit.
constexpr off_t kMaxLogBytes = 256 * 1024;

std::string Reason(int err) {
    return std::string("it cannot be opened (") + std::strerror(err) + ")";
}

// Opens the log for appending without blocking (a pipe with no reader fails at once) and only when it is
// a regular file; -1 with `problem` set otherwise.
int OpenLog(const std::filesystem::path& file, std::string& problem) {
    struct stat st {};
    // Creating through a link to nothing would make a file wherever it points.
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(file.c_str(), &st) != 0) {
        problem = "it is a link to nothing (its target is missing)";
        return -1;
    }
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        problem = "it is " + StoredFile::Kind(st.st_mode) + ", not a regular file";
        return -1;
    }
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = errno == ENXIO ? "it is a pipe, not a regular file" : Reason(errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::string kind = StoredFile::Kind(st.st_mode);
        problem =
            "it is " + (kind.empty() ? std::string("not a regular file") : kind + ", not a regular file");
        ::close(fd);
        return -1;
    }
    if (st.st_size < kMaxLogBytes) return fd;
    ::close(fd);
    std::filesystem::path old = file;
    old += ".1";
    if (::rename(file.c_str(), old.c_str()) != 0) {
        problem = std::string("it is full and cannot be moved aside (") + std::strerror(errno) + ")";
        return -1;
    }
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) problem = Reason(errno);
    return fd;
}

// One write with O_APPEND, so lines from earlier runs stay and a line is never split by another writer.
bool AppendLine(const std::filesystem::path& file, const std::string& line, std::string& problem) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    int fd = OpenLog(file, problem);
    if (fd < 0) return false;
    std::string text = line + "\n";
    ssize_t n;
    do {
        n = ::write(fd, text.data(), text.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) problem = std::string("it cannot be written (") + std::strerror(errno) + ")";
    ::close(fd);
    return n == static_cast<ssize_t>(text.size());
}

} // namespace

AdvertisingService& AdvertisingService::Get() {
    Engine& engine = Engine::Current();
    // Looked up by the base type, so a service that was added earlier is used instead of a new
    // local one.
    if (auto* service = engine.GetSystem<AdvertisingService>()) return *service;
    return *engine.AddSystem(std::make_unique<LocalAdvertisingService>());
}

LocalAdvertisingService::LocalAdvertisingService() : LocalAdvertisingService(Options{}) {}

LocalAdvertisingService::LocalAdvertisingService(Options options) : options_(std::move(options)) {
    if (options_.logFile.empty()) options_.logFile = KeyValueStore::DefaultDirectory() / kLogFileName;
}

double LocalAdvertisingService::Now() const {
    Engine* engine = Engine::TryCurrent();
    // Without an engine the clock stands at 0, so with the default wait of 3 seconds no advert
    // becomes ready.
    return engine ? engine->time().realtimeSinceStartup : 0.0;
}

KeyValueStore& LocalAdvertisingService::store() const {
    return options_.store ? *options_.store : KeyValueStore::Shared();
}

void LocalAdvertisingService::Initialize() {
    // A repeated call must not push readyAt_ further back.
    if (initialized_) return;
    initialized_ = true;
    readyAt_ = Now() + options_.readySeconds;
    Log("initialized");
}

bool LocalAdvertisingService::IsInterstitialAvailable() const {
    return initialized_ && !interstitial_ && Now() >= readyAt_ && FrequencyCapAllows();
}

bool LocalAdvertisingService::FrequencyCapAllows() const {
    if (!lastShownAt_) return true;
    // The screen opened right after the one that had the last advert goes without; a screen kept open
    // (a level's break timer) may have another once the interval has passed.
    bool nextScreen = screen_ == lastAdvertScreen_ + 1;
    return Now() - *lastShownAt_ >= options_.minimumIntervalSeconds && !nextScreen;
}

void LocalAdvertisingService::SetMinimumInterval(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        crumple::Log::Error("Advert interval {0} s is not a number of seconds >= 0; keeping {1} s", seconds,
                            options_.minimumIntervalSeconds);
        return;
    }
    options_.minimumIntervalSeconds = seconds;
}

void LocalAdvertisingService::OnSceneLoaded(Scene&) {
    ++screen_;
}

bool LocalAdvertisingService::ShowInterstitial(Callback closed) {
    if (!IsInterstitialAvailable()) return false;
    interstitial_ = MakeInterstitial();
    lastShownAt_ = interstitial_->shownAt;
    lastAdvertScreen_ = screen_;
    interstitialClosed_ = std::move(closed);
    // The advert holds its own pause: a pause menu opened before or during it keeps the game paused after it.
    Engine* engine = Engine::TryCurrent();
    pausedByAdvert_ = engine != nullptr;
    if (pausedByAdvert_) engine->SetPaused(true);
    Log(interstitial_->personalised ? "interstitial shown (personalised)" : "interstitial shown");
    ShowOverlay();
    changedAction.Invoke();
    return true;
}

LocalAdvertisingService::Interstitial LocalAdvertisingService::MakeInterstitial() const {
    Interstitial ad;
    ad.shownAt = Now();
    // An unanswered question counts like a refusal: only a stored yes selects the personalised
    // text.
    ad.personalised = consent() == AdConsent::Given;
    if (ad.personalised) {
        Engine* engine = Engine::TryCurrent();
        std::string scene = engine ? engine->activeScene().name() : std::string();
        ad.headline = "Picked for you";
        ad.body = "Enjoying " + scene + "? Ten Ramp levels are waiting for you.";
    } else {
        ad.headline = "Crumple";
        ad.body = "Crash, chase, race and jump.";
    }
    return ad;
}

int LocalAdvertisingService::secondsUntilClose() const {
    if (!interstitial_) return 0;
    double left = options_.countdownSeconds - (Now() - interstitial_->shownAt);
    // Rounded up, so the count reaches 0 only when the time has really run out: 1.2 s into a 5 s
    // countdown leaves 3.8 and shows 4.
    return left <= 0.0 ? 0 : static_cast<int>(std::ceil(left));
}

bool LocalAdvertisingService::CloseInterstitial() {
    if (!interstitial_ || secondsUntilClose() > 0) return false;
    Log("interstitial closed");
    EndInterstitial();
    return true;
}

void LocalAdvertisingService::EndInterstitial() {
    // Cleared before anyone is told, so listeners and the callback find no advert on screen.
    interstitial_.reset();
    readyAt_ = Now() + options_.readySeconds;
    if (pausedByAdvert_)
        if (Engine* engine = Engine::TryCurrent()) engine->SetPaused(false);
    pausedByAdvert_ = false;
    // Moved to a local first, because a listener or the callback may start another advert, which
    // stores its own callback in the member.
    Callback closed = std::move(interstitialClosed_);
    interstitialClosed_ = nullptr;
    changedAction.Invoke();
    if (closed) closed();
}

void LocalAdvertisingService::ShowOverlay() {
    // With the overlay switched off, the advert and popup state still runs; it is just not drawn.
    if (!options_.overlay || !Engine::TryCurrent()) return;
    AdvertisingOverlay::For(*this).Refresh();
}

void LocalAdvertisingService::AfterUpdate() {
    // Does not go through CloseInterstitial, so a countdown longer than endSeconds cannot hold the
    // advert open. With the defaults this comes 10 seconds after the close button starts working.
    if (!interstitial_ || Now() - interstitial_->shownAt < options_.endSeconds) return;
    Log("interstitial ended");
    EndInterstitial();
}

// ---- consent ---------------------------------------------------------------------------------------

AdConsent LocalAdvertisingService::consent() const {
    // The key has to be tested first, since a missing answer and a stored 0 would both read as 0
    // below.
    if (!store().HasKey(kConsentKey)) return AdConsent::Unknown;
    return store().GetInt(kConsentKey, 0) == 1 ? AdConsent::Given : AdConsent::Refused;
}

void LocalAdvertisingService::ShowConsentPopup(Callback closed) {
    // The answer is asked once and kept; later requests close at once.
    if (consent() != AdConsent::Unknown) {
        if (closed) closed();
        return;
    }
    AskConsentAgain(std::move(closed));
}

void LocalAdvertisingService::AskConsentAgain(Callback closed) {
    // The callback may itself be empty; the optional having a value is what marks the popup as
    // open.
    consentPopup_ = std::move(closed);
    Log("consent popup shown");
    ShowOverlay();
    changedAction.Invoke();
}

void LocalAdvertisingService::AnswerConsent(bool given) {
    // A second answer, with the popup already gone, changes nothing.
    if (!consentPopup_) return;
    // A failed save is logged by the store; the answer still holds for this run.
    store().SetInt(kConsentKey, given ? 1 : 0);
    Log(given ? "consent given" : "consent refused");
    // Taken out and the popup cleared before it runs, so the callback can ask again without its
    // new popup being wiped.
    Callback closed = std::move(*consentPopup_);
    consentPopup_.reset();
    changedAction.Invoke();
    if (closed) closed();
}

std::string LocalAdvertisingService::SelectedAdvertiser() const {
    return kAdvertiserName;
}

void LocalAdvertisingService::Log(const std::string& line) {
    // The log sits beside the preferences and is kept as they are: a run that leaves them untouched adds
    // nothing to it either.
    if (!store().writable()) return;
    std::string problem = "it cannot be written";
    if (AppendLine(options_.logFile, UtcStamp() + " " + line, problem) || logFailed_) return;
    logFailed_ = true; // once per run: the game goes on without its advert log
    crumple::Log::Error("Advertising log {0} cannot be written: {1}", options_.logFile.string(), problem);
}

} // namespace crumple
