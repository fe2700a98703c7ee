// The capture as a PNG on the clipboard beside the bitmap, read as a chat
// program reads it: by another process asking for the registered "PNG"
// format, while the program runs and after it has exited. Its pixels,
// decoded by Pillow, against the BMP saved from the same capture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bmp/bmp_reader.h"
#include "capture_fixture.h"
#include "pillow.h"
#include "png/png_format.h"

namespace e2e {
namespace {

UINT PngFormat() { return ::RegisterClipboardFormatW(L"PNG"); }

class ClipboardPngTest : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        std::string why;
        if (!PillowAvailable(why)) GTEST_SKIP() << why;
    }
    // A capture saved as a BMP and put on the clipboard by the program.
    // Wine's clipboard manager now and then takes the clipboard over just
    // after a change; then the capture is taken once more.
    void CaptureOnTheClipboard() {
        PressCapture();
        ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
        DWORD owner = 0;
        ::GetWindowThreadProcessId(::GetClipboardOwner(), &owner);
        if (owner != glint_->pid() && !::IsClipboardFormatAvailable(PngFormat())) {
            std::printf("the clipboard was taken over by process %lu; capturing again\n",
                        static_cast<unsigned long>(owner));
            ASSERT_TRUE(DeleteSaved(L"ZenthaPix0.bmp"));
            PressCapture();
            ASSERT_TRUE(Saved(L"ZenthaPix1.bmp"));
            bmp_ = L"ZenthaPix1.bmp";
        }
    }
    // The "PNG" on the clipboard, asked for as another program asks, written
    // to `name` in the directory; its bytes, or none when it is not there.
    std::vector<std::uint8_t> ReadPngFromClipboard(const std::wstring& name) {
        std::vector<std::uint8_t> bytes;
        if (!OpenClipboardPatiently(pattern_->hwnd())) {
            ADD_FAILURE() << "the clipboard cannot be opened";
            return bytes;
        }
        EXPECT_TRUE(::IsClipboardFormatAvailable(CF_BITMAP)) << "the bitmap stays beside it";
        if (HANDLE data = ::GetClipboardData(PngFormat())) {
            const SIZE_T size = ::GlobalSize(data);
            if (const void* memory = ::GlobalLock(data)) {
                const auto* first = static_cast<const std::uint8_t*>(memory);
                bytes.assign(first, first + size);
                ::GlobalUnlock(data);
            }
        }
        ::CloseClipboard();
        const HANDLE file = ::CreateFileW(directory_.File(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << "cannot write " << Narrow(name);
        if (file == INVALID_HANDLE_VALUE) return bytes;
        DWORD written = 0;
        EXPECT_TRUE(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                                nullptr) &&
                    written == bytes.size());
        ::CloseHandle(file);
        return bytes;
    }
    // The PNG read from the clipboard holds the pixels of the saved BMP,
    // as the saved PNG files do: a palette picture on a palette display.
    void ExpectTheCapture(const std::vector<std::uint8_t>& bytes, const std::wstring& name) {
        ASSERT_FALSE(bytes.empty()) << "no PNG on the clipboard";
        glint::MemorySource source(bytes);
        glint::PngLayout layout;
        ASSERT_EQ(glint::ReadPngLayout(source, glint::kMaxBmpPixels, layout),
                  glint::PngProblem::None)
            << bytes.size() << " bytes";
        EXPECT_EQ(layout.colourType, DisplayDepth() <= 8 ? glint::kPngIndexed : glint::kPngRgb);
        std::string problem;
        const auto png = DecodeWithPillow(directory_.File(name), problem);
        ASSERT_TRUE(png) << problem;
        const auto bmp = BmpFilePixels(directory_.File(bmp_));
        ASSERT_TRUE(bmp);
        EXPECT_EQ(ExactMismatches(*png, *bmp), "")
            << "the clipboard's PNG, as Pillow decodes it, against the BMP of the same capture";
    }

    std::wstring bmp_ = L"ZenthaPix0.bmp";
};

TEST_F(ClipboardPngTest, AnotherProgramAskingForPngGetsTheCapturesPixels) {
    ASSERT_NO_FATAL_FAILURE(CaptureOnTheClipboard());
    const std::vector<std::uint8_t> first = ReadPngFromClipboard(L"asked.png");
    ExpectTheCapture(first, L"asked.png");
    // Asked again, it is the same file: made once, kept by the clipboard.
    EXPECT_EQ(ReadPngFromClipboard(L"again.png"), first);
    // The program goes on capturing after making it.
    PressCapture();
    ASSERT_TRUE(Saved(bmp_ == L"ZenthaPix0.bmp" ? L"ZenthaPix1.bmp" : L"ZenthaPix2.bmp"));
}

TEST_F(ClipboardPngTest, ThePngStaysOnTheClipboardAfterTheProgramExits) {
    ASSERT_NO_FATAL_FAILURE(CaptureOnTheClipboard());
    ASSERT_TRUE(glint_->Close()) << "the program ends, with the PNG never asked for";
    ExpectTheCapture(ReadPngFromClipboard(L"after.png"), L"after.png");
}

}  // namespace
}  // namespace e2e
