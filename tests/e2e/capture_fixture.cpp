/*
 * Waits for the screen to settle, drives the program under test with window messages, and compares
 * what it saved with what the screen showed. SetUp puts a known picture under the capture
 * rectangle, keeps a settled grab of it in `expected_`, and only then starts the program, so that
 * its own window is not in the reference. A test then posts a capture, waits in Saved or Said, and
 * holds the file against `expected_`. Comparisons with the screen mask both sides with KeptBits(),
 * because a 16-bit display drops low bits; ExactMismatches does not mask.
 */
#include "capture_fixture.h"

#include "bmp/bmp_reader.h"

#include <algorithm>

namespace e2e {

std::string Mismatches(const Pixels& seen, const Pixels& expected) {
    // Beyond naming the wrong size, this keeps the loops below from reading outside `expected`.
    if (seen.width != expected.width || seen.height != expected.height) {
        return "size " + std::to_string(seen.width) + " x " + std::to_string(seen.height);
    }
    const std::uint32_t kept = KeptBits();
    int wrong = 0;
    std::string first;
    for (int y = 0; y < seen.height; ++y) {
        for (int x = 0; x < seen.width; ++x) {
            // The count goes up only when the masked pixels differ, and `wrong++ == 0` holds for
            // the first of them alone. The text shows the unmasked values, so it may also differ
            // in bits that did not count.
            if (((seen.at(x, y) ^ expected.at(x, y)) & kept) && wrong++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "first at (%d, %d): %06x, expected %06x", x, y,
                              seen.at(x, y), expected.at(x, y));
                first = text;
            }
        }
    }
    return wrong ? std::to_string(wrong) + " pixels differ, " + first : "";
}

Pixels SettledScreen(const RECT& rect, const std::function<bool(const Pixels&)>& ready) {
    // Empty at first, so the first grab cannot match it and at least two grabs are taken.
    Pixels last;
    if (!WaitFor([&] {
            Pixels now = GrabScreen(rect);
            // `ready` is asked only once two grabs agree, so it never sees an empty or still
            // changing picture. The comparison must come before the move below, which replaces
            // `last`.
            const bool settled = !now.data.empty() && now.data == last.data && ready(now);
            last = std::move(now);
            return settled;
        })) {
        return {};
    }
    return last;
}

std::vector<std::uint8_t> ReadFileBytes(const std::wstring& path) {
    // The wait comes before opening, while another handle may still hold the file. A file that
    // cannot be opened gives an empty vector, not an error, so callers notice it by the content.
    WaitWhileHeld(path);
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RECT MainControlBox(const wchar_t* name) {
    return ClientPixels(glint::ControlNamed(glint::frmMain_design::kControls, name).box);
}

InkMask CounterOnScreen(const Glint& glint) {
    RECT box = MainControlBox(L"Label2");
    // The label's box is relative to the client area; adding the client's screen origin turns it
    // into the screen coordinates that the grab needs.
    const RECT client = glint.ClientOnScreen();
    ::OffsetRect(&box, client.left, client.top);
    constexpr std::uint32_t kYellow = 0xffff00;  // 0x00RRGGBB
    return ScreenInk(box, [](std::uint32_t p) { return (p & KeptBits()) == (kYellow & KeptBits()); });
}

InkMask CounterInk(const std::wstring& text) {
    return LabelInk(glint::ControlNamed(glint::frmMain_design::kControls, L"Label2"), text, 0);
}

std::string ScaledCopyProblem(const Pixels& shown, const Pixels& picture, unsigned slack) {
    if (shown.data.empty() || picture.data.empty()) return "nothing to compare";
    for (int ty = 0; ty < shown.height; ++ty) {
        for (int tx = 0; tx < shown.width; ++tx) {
            // The source columns this pixel may draw on, with a margin for the scaler's rounding;
            // x1 is exclusive. From 640 columns to 160, tx = 10 covers 40 to 43 and is widened to
            // 39 to 45. The clamps keep the edges inside the picture.
            const int x0 = std::max(0, tx * picture.width / shown.width - 1);
            const int x1 = std::min(picture.width, (tx + 1) * picture.width / shown.width + 2);
            const int y0 = std::max(0, ty * picture.height / shown.height - 1);
            const int y1 = std::min(picture.height, (ty + 1) * picture.height / shown.height + 2);
            const std::uint32_t seen = shown.at(tx, ty) & KeptBits();
            // Blue, green and red in turn, from the low byte up.
            for (int shift = 0; shift <= 16; shift += 8) {
                // Starts as an inverted range, so the first source pixel sets both ends.
                unsigned lo = 255, hi = 0;
                for (int y = y0; y < y1; ++y) {
                    for (int x = x0; x < x1; ++x) {
                        const unsigned c = (picture.at(x, y) & KeptBits()) >> shift & 0xff;
                        lo = std::min(lo, c);
                        hi = std::max(hi, c);
                    }
                }
                const unsigned c = seen >> shift & 0xff;
                // The slack is added to `c` and not taken from `lo`, because these are unsigned:
                // with lo = 3 and slack = 8 the subtraction would wrap. With lo = 100, hi = 120
                // and slack = 8, values from 92 to 128 pass.
                if (c + slack < lo || c > hi + slack) {
                    return "pixel (" + std::to_string(tx) + ", " + std::to_string(ty) +
                           ") is not from its part of the picture";
                }
            }
        }
    }
    return "";
}

::testing::AssertionResult FrameReachesIntoTheRectangle(HWND main) {
    RECT frame{};
    ::GetWindowRect(main, &frame);
    // The frame already starts above the bottom edge of the rectangle, so the window stays where
    // it is.
    if (frame.top < kHeight) return ::testing::AssertionSuccess();
    const RECT client = ClientOnScreen(main);
    // The difference is the height of the title and menu bars. If they take 60 rows and kHeight is
    // 480, the frame goes to row 420 and the client area starts at 480.
    const int top = kHeight - static_cast<int>(client.top - frame.top);
    ::SetWindowPos(main, nullptr, frame.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (!WaitFor([&] {
            RECT now{};
            ::GetWindowRect(main, &now);
            // Being in place is not enough: the window must also have no area left to repaint, or
            // a grab could catch it half drawn.
            return now.top == top && !::GetUpdateRect(main, nullptr, FALSE);
        })) {
        return ::testing::AssertionFailure() << "the window did not move to row " << top;
    }
    return ::testing::AssertionSuccess();
}

bool IsAbove(HWND upper, HWND lower) {
    // GW_HWNDNEXT steps downwards in the Z-order and gives null after the lowest window. The walk
    // starts below `upper`, so a window is not above itself.
    for (HWND below = ::GetWindow(upper, GW_HWNDNEXT); below; below = ::GetWindow(below, GW_HWNDNEXT)) {
        if (below == lower) return true;
    }
    return false;
}

int PatternWindow::paints = 0;

namespace {

LRESULT CALLBACK PatternProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ++PatternWindow::paints;
        PAINTSTRUCT paint;
        // BeginPaint also clears the update region; without it WM_PAINT would keep coming.
        HDC dc = ::BeginPaint(hwnd, &paint);
        // What the screen shows where the window lies, row by row.
        RECT window{};
        ::GetWindowRect(hwnd, &window);
        const int width = window.right - window.left;
        std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
        const BITMAPINFO info = TopDown32(width, 1);
        // Only the rows that need it are computed, but each over the full width; the paint DC
        // clips the rest.
        for (int y = paint.rcPaint.top; y < paint.rcPaint.bottom; ++y) {
            for (int x = 0; x < width; ++x) {
                // The pattern depends on screen coordinates, not on the window's own, so
                // ShowsThePatternOf can check any rectangle without knowing which window painted
                // it. Client and window coordinates agree here because the popup has no border.
                row[static_cast<std::size_t>(x)] = PatternAt(window.left + x, window.top + y);
            }
            ::SetDIBitsToDevice(dc, 0, y, static_cast<DWORD>(width), 1, 0, 0, 0, 1, row.data(),
                                &info, DIB_RGB_COLORS);
        }
        ::EndPaint(hwnd, &paint);
        return 0;
    }
    // Claims the background is erased, so nothing but the pattern is drawn.
    if (message == WM_ERASEBKGND) return 1;
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// On a display of 16 bits or more the screen shows the pattern exactly (in
// the bits it keeps); a palette display shows its nearest colours.
bool ShowsThePatternOf(const Pixels& screen, const RECT& rect) {
    if (DisplayDepth() < 16) return true;
    // An empty grab would pass these loops; SettledScreen turns it away before it asks.
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            if ((screen.at(x, y) & KeptBits()) !=
                (PatternAt(rect.left + x, rect.top + y) & KeptBits())) {
                return false;
            }
        }
    }
    return true;
}

// Takes `screen` as a grab of kRegion; a grab of another rectangle would be compared at the wrong
// offset.
bool ShowsThePattern(const Pixels& screen) { return ShowsThePatternOf(screen, kRegion); }

}  // namespace

Pixels SettledPattern(const RECT& rect) {
    return SettledScreen(rect, [&](const Pixels& now) { return ShowsThePatternOf(now, rect); });
}

PatternWindow::PatternWindow(const RECT& rect) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PatternProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    // Registering fails when an earlier window of this process has done so already; the result is
    // not needed, since the class is then there for CreateWindowExW.
    wc.lpszClassName = L"GlintE2EPattern";
    ::RegisterClassW(&wc);
    // Shown without taking clicks as activation. UpdateWindow then has PatternProc paint at once,
    // with no message loop needed.
    hwnd_ = ::CreateWindowExW(WS_EX_NOACTIVATE, wc.lpszClassName, L"pattern",
                              WS_POPUP | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, nullptr);
    ::UpdateWindow(hwnd_);
}

PatternWindow::~PatternWindow() {
    if (hwnd_) ::DestroyWindow(hwnd_);
}

void CaptureTest::PutUnderneath() { pattern_ = std::make_unique<PatternWindow>(); }

bool CaptureTest::ShowsUnderneath(const Pixels& screen) const {
    // Below 16 bits ShowsThePattern accepts whatever is there, so the paint count is then the only
    // sign that a pattern window has drawn.
    return PatternWindow::paints > 0 && ShowsThePattern(screen);
}

void StandInTest::PutUnderneath() {
    // Takes the place of the base version, so `pattern_` stays null in these tests.
    standIn_ = std::make_unique<StandIn>(kRegion);
    ASSERT_TRUE(standIn_->Ready()) << "the stand-in window did not come up";
}

::testing::AssertionResult StandInTest::GameInFront() {
    // Clicked, as a player puts it in front, on top of the other windows
    // (where it shows on the screen at all).
    ::SetWindowPos(standIn_->window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    POINT middle{};
    // Skipped when no point of the window can be clicked on the screen; the calls after it still
    // bring it forward.
    if (MiddleOnScreen(ClientOnScreen(standIn_->window()), middle)) ClickAt(middle);
    ::SetForegroundWindow(standIn_->window());
    // Raised again while Wine still settles the order of windows it has just
    // shown or hidden (a menu that closed, say), which can put one back over
    // it, and put in front again when a window activated late took its place.
    const bool inFront = WaitFor([&] {
        if (::GetForegroundWindow() != standIn_->window()) ::SetForegroundWindow(standIn_->window());
        if (!IsAbove(standIn_->window(), glint_->main())) {
            ::SetWindowPos(standIn_->window(), HWND_TOP, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        // Both must hold in the same poll, since gaining the keyboard does not imply being on top.
        return standIn_->HasForegroundAndKeyboard() && IsAbove(standIn_->window(), glint_->main());
    }, 5s);
    if (!inFront) {
        return ::testing::AssertionFailure()
               << (standIn_->HasForegroundAndKeyboard() ? "the stand-in is not above the main window"
                                                        : "the stand-in did not get the keyboard");
    }
    // And the screen shows it there: raised, it paints what was covered.
    RECT shown{};
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    const RECT client = ClientOnScreen(standIn_->window());
    // Only the part on the screen can be grabbed. With no overlap there is nothing to check, and
    // the result is success.
    if (::IntersectRect(&shown, &client, &screen) && SettledPattern(shown).data.empty()) {
        return ::testing::AssertionFailure() << "the stand-in's picture did not show on the screen";
    }
    return ::testing::AssertionSuccess();
}

bool StandInTest::ShowsUnderneath(const Pixels& screen) const { return ShowsThePattern(screen); }

void StandInTest::TearDown() {
    // The program closes first, while the window beneath it still stands, as the base class does
    // with `pattern_`.
    CaptureTest::TearDown();
    standIn_.reset();
}

void CaptureTest::SetUp() {
    settings::Clear();
    PutUnderneath();
    // What the screen shows under the rectangle, before the program is
    // there, is what every capture must hold.
    expected_ = SettledScreen(kRegion, [&](const Pixels& now) { return ShowsUnderneath(now); });
    // A failure leaves SetUp before the program starts; TearDown still runs, with `glint_` null.
    ASSERT_FALSE(expected_.data.empty()) << "what lies under the rectangle did not settle";
    StartGlint();
}

void CaptureTest::StartGlint() {
    // The new process is started before the assignment drops an old one, so `glint_` must be reset
    // before a restart or two would run side by side.
    glint_ = std::make_unique<Glint>(directory_.path());
    ASSERT_TRUE(glint_->Started()) << glint_->StartProblem();
}

void CaptureTest::TearDown() {
    // Closed before the settings are cleared, so that what the program stores on its way out is
    // removed too.
    CloseGlint();
    pattern_.reset();
    settings::Clear();
}

void CaptureTest::CloseGlint() {
    // Null when SetUp stopped early or the program was closed already.
    if (glint_) glint_->Close();
    glint_.reset();
}

// Sent, not posted, so the text is in the box before a capture that follows is posted.
void CaptureTest::SetPrefix(const std::wstring& prefix) {
    ::SendMessageW(glint_->PrefixBox(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(prefix.c_str()));
}

void CaptureTest::DoubleClickSaveType() {
    const RECT box =
        ClientPixels(glint::ControlNamed(glint::frmMain_design::kControls, L"lblSaveType").box);
    // Client coordinates of the main window, which gets the messages itself, in the order Windows
    // gives a double-click: down, up, double-click, up.
    const LPARAM at = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    ::SendMessageW(glint_->main(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(glint_->main(), WM_LBUTTONUP, 0, at);
    ::SendMessageW(glint_->main(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(glint_->main(), WM_LBUTTONUP, 0, at);
}

// Posted, so the test goes on at once; a sent click would not return until its handler had
// finished, and the test could not answer a message shown meanwhile.
void CaptureTest::PressCapture() { ::PostMessageW(glint_->CaptureButton(), BM_CLICK, 0, 0); }

::testing::AssertionResult CaptureTest::Saved(const std::wstring& name) {
    const std::wstring path = directory_.File(name);
    const bool appeared = WaitFor([&] {
        // The file alone does not end the wait: the window must be back and not minimised, ready
        // for the next press.
        return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
               ::IsWindowVisible(glint_->main()) && !::IsIconic(glint_->main());
    });
    if (!glint_->Settled()) return ::testing::AssertionFailure() << "the program did not settle";
    // Looked for before the missing file is reported, as the message's text says more. The text is
    // read before IDOK closes the dialog.
    if (HWND dialog = glint_->FindDialog()) {
        const std::wstring text = Glint::DialogText(dialog);
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        return ::testing::AssertionFailure() << "a message came: " << Narrow(text);
    }
    if (!appeared) {
        return ::testing::AssertionFailure()
               << "no file " << Narrow(name) << " with the window back within 10 s";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CaptureTest::DeleteSaved(const std::wstring& name) const {
    const std::wstring path = directory_.File(name);
    DWORD error = 0;
    const bool gone = WaitFor([&] {
        if (::DeleteFileW(path.c_str())) return true;
        error = ::GetLastError();
        // A file already gone, or never there, counts as deleted. Other errors are tried again
        // until the wait ends, and the last one is reported.
        return error == ERROR_FILE_NOT_FOUND;
    });
    if (gone) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Narrow(name) << " could not be deleted: "
                                         << ErrorText(error);
}

bool CaptureTest::HoldsNamedFiles(std::size_t count) const {
    const std::vector<std::wstring> names = directory_.Files();
    // The length test comes first: for a shorter name `size() - 4` would wrap and compare() would
    // throw.
    return names.size() == count && std::none_of(names.begin(), names.end(), [](const auto& name) {
               return name.size() >= 4 && name.compare(name.size() - 4, 4, L".tmp") == 0;
           });
}

::testing::AssertionResult CaptureTest::Said(std::wstring& message) {
    HWND dialog = nullptr;
    // The assignment inside the condition keeps the handle found by the last poll for use below.
    if (!WaitFor([&] { return (dialog = glint_->FindDialog()) != nullptr; })) {
        return ::testing::AssertionFailure() << "no message within 10 s";
    }
    message = Glint::DialogText(dialog);
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    // Also waits for the main window to be restored, so the next step does not meet it minimised.
    if (!WaitFor([&] { return !::IsWindow(dialog) && !::IsIconic(glint_->main()); })) {
        return ::testing::AssertionFailure()
               << (::IsWindow(dialog) ? "the message did not close: "
                                      : "the message closed, but the window stayed minimised: ")
               << Narrow(message);
    }
    return ::testing::AssertionSuccess();
}

void CaptureTest::ExpectSavedPattern(const std::wstring& name) { ExpectSaved(name, expected_); }

void CaptureTest::ExpectSaved(const std::wstring& name, const Pixels& expected) {
    const std::wstring path = directory_.File(name);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    const auto parsed = glint::ParseBmpFile(bytes);
    // Fatal, because the lines below dereference `parsed`.
    ASSERT_TRUE(parsed) << "not a valid .bmp file: " << bytes.size() << " bytes";
    EXPECT_EQ(parsed->dib.width, expected.width);
    EXPECT_EQ(parsed->dib.height, expected.height);
    EXPECT_EQ(parsed->dib.bitsPerPixel, DisplayDepth()) << "saved at the display's own depth";
    if (DisplayDepth() <= 8) {
        EXPECT_EQ(parsed->dib.colourTable.size(), 1u << DisplayDepth()) << "with its colours";
    }
    // Catches both a cut-off file and extra bytes at the end. At 640 x 480 and 32 bits a row is
    // 2560 bytes, so 1228800 bytes must follow the pixel offset.
    EXPECT_EQ(bytes.size(),
              parsed->pixelOffset + parsed->stride * static_cast<std::size_t>(expected.height))
        << "the file is complete";
    // A second, separate reader, so a mistake shared by the program and ParseBmpFile would still
    // show.
    const auto loaded = LoadBmpWithSystem(path);
    ASSERT_TRUE(loaded) << "the system's loader cannot read it";
    EXPECT_EQ(Mismatches(*loaded, expected), "");
}

// The pixels of a .bmp file as the tests' own plain reader sees them: the
// viewer's rule for widening a 16-bit pixel's channels, by code of its own.
std::optional<Pixels> BmpFilePixels(const std::wstring& path) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    const auto parsed = glint::ParseBmpFile(bytes);
    if (!parsed) return std::nullopt;
    Pixels pixels{parsed->dib.width, parsed->dib.height, {}};
    for (std::int32_t y = 0; y < pixels.height; ++y) {
        for (std::int32_t x = 0; x < pixels.width; ++x) {
            // Appended row by row from the top, the order in which Pixels is indexed.
            pixels.data.push_back(glint::BmpPixel(*parsed, bytes, x, y));
        }
    }
    return pixels;
}

// Every bit of every channel: how many pixels differ and the first of them.
std::string ExactMismatches(const Pixels& seen, const Pixels& expected) {
    if (seen.width != expected.width || seen.height != expected.height) {
        return "size " + std::to_string(seen.width) + " x " + std::to_string(seen.height);
    }
    std::size_t wrong = 0, first = 0;
    for (std::size_t i = 0; i < seen.data.size(); ++i) {
        // One index serves both pictures because their sizes are equal; `first` is set at the
        // first difference only.
        if (seen.data[i] != expected.data[i] && wrong++ == 0) first = i;
    }
    if (!wrong) return "";
    char text[120];
    std::snprintf(text, sizeof text, "%zu pixels differ, first at (%zu, %zu): %06x, expected %06x",
                  wrong, first % static_cast<std::size_t>(seen.width),
                  first / static_cast<std::size_t>(seen.width), seen.data[first],
                  expected.data[first]);
    return text;
}

}  // namespace e2e
