/*
 * Encodes pixels as a PNG in memory through the Windows Imaging Component. EncodePng joins COM,
 * makes the factory and the encoder, points the encoder at a GrowingBytes stream, and has
 * WriteFrame fill and commit the single frame before the encoder itself is committed. The finished
 * bytes are then read back with ReadPngLayout and returned only if their width and height match
 * the input. The first failing step ends the work, and its HRESULT is returned with empty bytes.
 * ByteStream supplies the COM stream and its position, leaving storage to the derived class.
 */
#include "png/png_codec.h"

#include <wincodec.h>

#include <algorithm>
#include <optional>
#include <span>

#include "platform/com.h"

namespace glint {

namespace {

// A stream the codec reads or writes: a position over bytes that a derived
// class keeps. Only what a codec asks of a stream is there.
class ByteStream : public IStream {
public:
    // Virtual because Release deletes through a ByteStream pointer, while the bytes belong to the
    // derived class.
    virtual ~ByteStream() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_ISequentialStream) ||
            IsEqualIID(id, IID_IStream)) {
            *object = static_cast<IStream*>(this);
            // A pointer handed out by QueryInterface carries its own reference, which the receiver
            // must release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local because the counter is gone with the object once delete has run.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE Read(void* out, ULONG count, ULONG* done) override {
        if (done) *done = 0;
        if (!out) return STG_E_INVALIDPOINTER;
        // The storage reports a failed read as nullopt and the end of its bytes as a short count.
        // With 10 bytes stored, the position at 8 and a count of 4, two bytes are copied, the
        // position becomes 10 and S_FALSE says that fewer came than were asked for.
        const auto got = ReadAt(position_, std::span(static_cast<std::uint8_t*>(out), count));
        if (!got) return STG_E_READFAULT;
        position_ += *got;
        if (done) *done = static_cast<ULONG>(*got);
        return *got == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Write(const void* in, ULONG count, ULONG* done) override {
        if (done) *done = 0;
        if (!in) return STG_E_INVALIDPOINTER;
        // The position moves only after the storage took all the bytes; a refused write leaves it
        // alone and reports 0 done.
        if (!WriteAt(position_, std::span(static_cast<const std::uint8_t*>(in), count))) {
            return STG_E_MEDIUMFULL;
        }
        position_ += count;
        if (done) *done = count;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
        std::int64_t base = 0;
        switch (origin) {
            case STREAM_SEEK_SET:
                break;
            case STREAM_SEEK_CUR:
                base = static_cast<std::int64_t>(position_);
                break;
            case STREAM_SEEK_END:
                base = static_cast<std::int64_t>(Size());
                break;
            default:
                return STG_E_INVALIDFUNCTION;
        }
        // The move is signed: from the end of 100 bytes, -8 gives 92. A target past the end is
        // accepted, and only one before the start is refused.
        const std::int64_t target = base + move.QuadPart;
        if (target < 0) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<std::uint64_t>(target);
        if (now) now->QuadPart = position_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
        // The position stays where it was, even when that is now past the end.
        return Resize(size.QuadPart) ? S_OK : STG_E_MEDIUMFULL;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = Size();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream** copy) override {
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }

protected:
    virtual std::uint64_t Size() const = 0;
    virtual std::optional<std::size_t> ReadAt(std::uint64_t at, std::span<std::uint8_t> out) = 0;
    // A derived class that overrides neither of these two is read-only: the refusal reaches the
    // codec as STG_E_MEDIUMFULL.
    virtual bool WriteAt(std::uint64_t, std::span<const std::uint8_t>) { return false; }
    virtual bool Resize(std::uint64_t) { return false; }

private:
    // Starts at one, the reference of whoever creates the stream; Adopt takes that one over
    // instead of adding another.
    std::atomic<ULONG> references_{1};
    std::uint64_t position_ = 0;
};

// Bytes in memory that the encoder writes.
class GrowingBytes final : public ByteStream {
public:
    std::vector<std::uint8_t> bytes;

protected:
    std::uint64_t Size() const override { return bytes.size(); }
    std::optional<std::size_t> ReadAt(std::uint64_t at, std::span<std::uint8_t> out) override {
        // Reading at or past the end is an empty read, not a failure. The test also keeps the
        // subtraction below from wrapping.
        if (at >= bytes.size()) return 0;
        const std::size_t count =
            std::min<std::size_t>(out.size(), bytes.size() - static_cast<std::size_t>(at));
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), count, out.begin());
        return count;
    }
    bool WriteAt(std::uint64_t at, std::span<const std::uint8_t> in) override {
        // Far beyond any capture's file; keeps every size inside 32 bits.
        if (at + in.size() > 0x7fffffff) return false;
        const auto from = static_cast<std::size_t>(at);
        // Grows only when the write reaches past the end, and resize fills a gap with zeros: with
        // 4 bytes stored, writing 3 at position 6 gives 9 bytes, of which 4 and 5 are zero. A
        // write inside the data keeps the length.
        if (bytes.size() < from + in.size()) bytes.resize(from + in.size());
        std::copy(in.begin(), in.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from));
        return true;
    }
    bool Resize(std::uint64_t size) override {
        if (size > 0x7fffffff) return false;
        bytes.resize(static_cast<std::size_t>(size));
        return true;
    }
};

// A new stream held by its first reference.
template <typename Stream>
com_ptr<IStream> Adopt(Stream* stream) {
    com_ptr<IStream> held;
    *held.put() = stream;
    return held;
}

HRESULT MakeFactory(com_ptr<IWICImagingFactory>& factory) {
    return CreateComObject(CLSID_WICImagingFactory, IID_IWICImagingFactory, factory.put_void());
}

HRESULT WriteFrame(IWICImagingFactory& factory, IWICBitmapFrameEncode& frame,
                   const PngPixels& pixels) {
    const auto width = static_cast<UINT>(pixels.width);
    const auto height = static_cast<UINT>(pixels.height);
    HRESULT hr = frame.SetSize(width, height);
    if (FAILED(hr)) return hr;
    const bool indexed = pixels.colours == PngColours::Indexed8;
    const WICPixelFormatGUID wanted =
        indexed ? GUID_WICPixelFormat8bppIndexed : GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat overwrites its argument with the format the encoder settled on, so a copy is
    // passed and `wanted` stays for the comparison.
    WICPixelFormatGUID format = wanted;
    hr = frame.SetPixelFormat(&format);
    if (FAILED(hr)) return hr;
    // An encoder that would convert the pixels would not keep them exactly.
    if (!IsEqualGUID(format, wanted)) return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (indexed) {
        com_ptr<IWICPalette> palette;
        hr = factory.CreatePalette(palette.put());
        if (FAILED(hr)) return hr;
        std::vector<WICColor> colours;
        // WIC colours hold alpha in the top byte, so each entry is made opaque: 0x123456 becomes
        // 0xff123456.
        for (std::uint32_t rgb : pixels.palette) colours.push_back(0xff000000u | rgb);
        hr = palette->InitializeCustom(colours.data(), static_cast<UINT>(colours.size()));
        if (SUCCEEDED(hr)) hr = frame.SetPalette(palette.get());
        if (FAILED(hr)) return hr;
    }
    // The cast is there because WritePixels takes a non-const pointer, though it only reads the
    // pixels.
    hr = frame.WritePixels(height, static_cast<UINT>(pixels.stride),
                           static_cast<UINT>(pixels.rows.size()),
                           const_cast<BYTE*>(pixels.rows.data()));
    return FAILED(hr) ? hr : frame.Commit();
}

}  // namespace

PngEncoding EncodePng(const PngPixels& pixels) {
    // Declared before the COM pointers so that it is destroyed after them, once they have let go
    // of their objects.
    const com_apartment apartment;
    if (FAILED(apartment.result())) return {{}, apartment.result()};
    com_ptr<IWICImagingFactory> factory;
    HRESULT hr = MakeFactory(factory);
    if (FAILED(hr)) return {{}, hr};
    com_ptr<IWICBitmapEncoder> encoder;
    hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put());
    if (FAILED(hr)) return {{}, hr};
    // The plain pointer gives access to `bytes`, which IStream does not offer. The reference in
    // `stream` owns the object, so there must be no delete here.
    auto* output = new GrowingBytes;
    const com_ptr<IStream> stream = Adopt(output);
    hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    if (FAILED(hr)) return {{}, hr};
    com_ptr<IWICBitmapFrameEncode> frame;
    com_ptr<IPropertyBag2> options;
    hr = encoder->CreateNewFrame(frame.put(), options.put());
    if (SUCCEEDED(hr)) hr = frame->Initialize(options.get());
    if (SUCCEEDED(hr)) hr = WriteFrame(*factory.get(), *frame.get(), pixels);
    // Comes after the frame's own commit in WriteFrame; the file is complete only once both have
    // succeeded.
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (FAILED(hr)) return {{}, hr};
    // What the codec made is checked as any other file would be.
    MemorySource made(output->bytes);
    PngLayout layout;
    if (ReadPngLayout(
            made, static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height),
            layout) != PngProblem::None ||
        layout.width != static_cast<std::uint32_t>(pixels.width) ||
        layout.height != static_cast<std::uint32_t>(pixels.height)) {
        return {{}, WINCODEC_ERR_BADIMAGE};
    }
    // The bytes are moved out while `stream` still holds the object, since the return value is
    // built before the locals are destroyed.
    return {std::move(output->bytes), S_OK};
}

}  // namespace glint
