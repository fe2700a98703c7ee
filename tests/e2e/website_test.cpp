// The Help menu's website command: which program it starts and with what, the
// probe file through which it asks the shell, and what the user is told when
// the page cannot be opened.
//
// The program that opens .html files is a recorder of the tests' own
// (html_recorder.exe), registered for the time of a test, so no real browser
// ever starts.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "delete_file_watch.h"
#include "glint_process.h"
#include "info/website_address.h"

namespace e2e {
namespace {

constexpr wchar_t kClass[] = L"GlintE2E.HtmlRecorder";
constexpr wchar_t kClassCommand[] = L"GlintE2E.HtmlRecorder\\shell\\open\\command";
// What Wine itself associates with .html files.
constexpr wchar_t kWineHtmlClass[] = L"htmlfile";

// One text record: the text in double quotes, a carriage return, a line feed.
const std::string kProbeBytes = "\"<HTML> <\\HTML>\"\r\n";

bool RunningUnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::wstring TemporaryFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, path);
    return path;
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The .html files directly in a folder, sorted.
std::vector<std::wstring> HtmlFilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder + L"*.html").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(data.cFileName);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::wstring> ClassesDefault(const wchar_t* key) {
    wchar_t value[512] = {};
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CLASSES_ROOT, key, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

bool SetClassesDefault(const wchar_t* key, const std::wstring& value) {
    return ::RegSetKeyValueW(HKEY_CLASSES_ROOT, key, nullptr, REG_SZ, value.c_str(),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

// Wine's shell looks associations up in HKEY_CLASSES_ROOT only, so that is
// where .html is pointed at a class of the tests' own; what .html named before
// is put back when this goes, whether the test passed or not.
class HtmlAssociation {
public:
    HtmlAssociation() {
        HKEY key = nullptr;
        existed_ = ::RegOpenKeyExW(HKEY_CLASSES_ROOT, L".html", 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (key) ::RegCloseKey(key);
        previous_ = ClassesDefault(L".html");
        // A run that died before it could restore left its own class here.
        if (previous_ == kClass) previous_ = kWineHtmlClass;
        ok_ = SetClassesDefault(L".html", kClass);
    }
    ~HtmlAssociation() {
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kClass);
        if (previous_) {
            SetClassesDefault(L".html", *previous_);
        } else if (existed_) {
            ::RegDeleteKeyValueW(HKEY_CLASSES_ROOT, L".html", nullptr);
        } else {
            ::RegDeleteKeyW(HKEY_CLASSES_ROOT, L".html");
        }
    }
    HtmlAssociation(const HtmlAssociation&) = delete;
    HtmlAssociation& operator=(const HtmlAssociation&) = delete;

    // .html files open with `command`; with none, the class has no command and
    // nothing is associated with them.
    bool OpenWith(const std::optional<std::wstring>& command) {
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kClass);
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, kClass, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr) != ERROR_SUCCESS) {
            return false;
        }
        ::RegCloseKey(key);
        return ok_ && (!command || SetClassesDefault(kClassCommand, *command));
    }

private:
    bool existed_ = false;
    bool ok_ = false;
    std::optional<std::wstring> previous_;
};

struct RecordedRun {
    int show = 0;
    std::wstring parameters;
};

// A copy of the recorder in a folder of its own, and what its runs wrote down
// there. When this goes, any run still going is ended and the folder removed.
class Recorder {
public:
    Recorder(const std::wstring& folder, const std::wstring& name)
        : folder_(folder), path_(folder + L"\\" + name) {
        copied_ =
            folder_.Create() &&
            ::CopyFileW((ProgramDirectory() + L"\\html_recorder.exe").c_str(), path_.c_str(), TRUE);
    }
    ~Recorder() {
        if (!WaitFor([&] { return !EndRuns(false); }, 10s)) EndRuns(true);
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool Ready() const { return copied_; }
    const std::wstring& path() const { return path_; }
    // The association's command: the path quoted, since it may hold spaces.
    std::wstring Command() const { return L"\"" + path_ + L"\" \"%1\""; }

    std::vector<RecordedRun> Runs() const {
        std::vector<RecordedRun> runs;
        for (const std::wstring& record : Records()) {
            const std::string bytes = ReadBytes(folder_.path() + L"\\" + record);
            std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
            std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
            const std::size_t line = text.find(L'\n');
            // A record the system is still renaming may not open yet: it
            // counts once it reads whole.
            if (line == std::wstring::npos || line == 0) continue;
            wchar_t* end = nullptr;
            const long show = std::wcstol(text.c_str(), &end, 10);
            if (end != text.c_str() + line) continue;
            runs.push_back({static_cast<int>(show), text.substr(line + 1)});
        }
        return runs;
    }

private:
    std::vector<std::wstring> Records() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data;
        HANDLE find = ::FindFirstFileW((folder_.path() + L"\\run-*.txt").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            names.push_back(data.cFileName);
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
        return names;
    }

    // Whether a run of this copy is still going; `end` stops it.
    bool EndRuns(bool end) const {
        bool running = false;
        HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE) return false;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
             more = ::Process32NextW(snapshot, &entry)) {
            HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE,
                                           FALSE, entry.th32ProcessID);
            if (!process) continue;
            wchar_t image[MAX_PATH * 2] = {};
            DWORD length = MAX_PATH * 2;
            if (::QueryFullProcessImageNameW(process, 0, image, &length) &&
                ::lstrcmpiW(image, path_.c_str()) == 0) {
                running = true;
                if (end) ::TerminateProcess(process, 1);
            }
            ::CloseHandle(process);
        }
        ::CloseHandle(snapshot);
        return running;
    }

    Subfolder folder_;
    std::wstring path_;
    bool copied_ = false;
};

// A file of someone else's that the command must leave alone: made for the
// test (and removed after it) unless one is there already.
class Bystander {
public:
    Bystander(std::wstring path, const std::string& content) : path_(std::move(path)) {
        if (Exists(path_)) {
            content_ = ReadBytes(path_);
            return;
        }
        content_ = content;
        std::ofstream(path_.c_str(), std::ios::binary) << content_;
        created_ = true;
    }
    ~Bystander() {
        if (created_) ::DeleteFileW(path_.c_str());
    }
    Bystander(const Bystander&) = delete;
    Bystander& operator=(const Bystander&) = delete;

    bool Unchanged() const { return Exists(path_) && ReadBytes(path_) == content_; }
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
    std::string content_;
    bool created_ = false;
};

// Points this process's temporary folder, and so that of a program it starts,
// somewhere else until it goes.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const std::wstring& folder) {
        for (Variable& variable : variables_) {
            wchar_t value[32768];
            const DWORD length = ::GetEnvironmentVariableW(variable.name, value, 32768);
            if (length) variable.previous = std::wstring(value, length);
            ::SetEnvironmentVariableW(variable.name, folder.c_str());
        }
    }
    ~TemporaryFolderOverride() {
        for (const Variable& variable : variables_) {
            ::SetEnvironmentVariableW(variable.name,
                                      variable.previous ? variable.previous->c_str() : nullptr);
        }
    }
    TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
    TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

private:
    struct Variable {
        const wchar_t* name;
        std::optional<std::wstring> previous;
    };
    Variable variables_[2] = {{L"TMP", std::nullopt}, {L"TEMP", std::nullopt}};
};

class WebsiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RunningUnderWine()) {
            GTEST_SKIP() << "changes which program opens .html files, which only a Wine prefix "
                            "of the tests' own may have changed";
        }
        settings::Clear();
        association_.emplace();
        htmlBefore_ = HtmlFilesIn(TemporaryFolder());
    }
    void TearDown() override {
        association_.reset();
        settings::Clear();
    }

    // The website item is Help (Alt+H), "The &Bramblegate Website" (B).
    static bool ChooseWebsite(const Glint& glint) { return glint.ChooseMenuItem('H', 'B'); }

    // The probes the program deleted: .html files in the temporary folder.
    static std::vector<DeleteFileWatch::Deletion> Probes(const DeleteFileWatch& watch) {
        std::vector<DeleteFileWatch::Deletion> probes;
        for (const auto& deletion : watch.Deletions()) {
            const std::wstring& path = deletion.path;
            const std::size_t slash = path.find_last_of(L'\\');
            if (slash != std::wstring::npos && path.ends_with(L".html") &&
                ::lstrcmpiW(path.substr(0, slash + 1).c_str(), TemporaryFolder().c_str()) == 0) {
                probes.push_back(deletion);
            }
        }
        return probes;
    }

    // The main window's thread answers only once the command has returned.
    static bool Responds(const Glint& glint) {
        DWORD_PTR ignored = 0;
        return ::SendMessageTimeoutW(glint.main(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000,
                                     &ignored) != 0;
    }

    void ExpectNoProbeLeft() const {
        EXPECT_EQ(HtmlFilesIn(TemporaryFolder()), htmlBefore_)
            << "no probe is left in the temporary folder";
    }

    TempDirectory directory_;
    std::optional<HtmlAssociation> association_;
    std::vector<std::wstring> htmlBefore_;
};

TEST_F(WebsiteTest, StartsTheHtmlProgramWithTheAddressOncePerChoice) {
    Recorder recorder(directory_.File(L"recorder"), L"html_recorder.exe");
    ASSERT_TRUE(recorder.Ready());
    ASSERT_TRUE(association_->OpenWith(recorder.Command()));
    // Files of the same name as the probe of old, which are someone else's.
    const Bystander inTemp(TemporaryFolder() + L"blank.html", "someone's page in temp\r\n");
    const Bystander atRoot(L"C:\\blank.html", "someone's page at the root\r\n");
    htmlBefore_ = HtmlFilesIn(TemporaryFolder());

    Glint glint(directory_.path());
    ASSERT_TRUE(glint.Started());
    // The probe lives only for the length of the command. The started program
    // cannot be relied on to see it: Wine's ShellExecuteW returns as soon as
    // CreateProcess has (it waits for input-idle only on its DDE path; it was
    // measured returning in 20 ms while the started program slept 3 s before
    // its first message), and the program deletes the probe straight after.
    // The watch holds the program at DeleteFileW instead, probe still on disk.
    const DeleteFileWatch watch(glint.pid());
    ASSERT_TRUE(watch.Watching()) << watch.problem();

    for (std::size_t choice = 1; choice <= 3; ++choice) {
        ASSERT_TRUE(ChooseWebsite(glint));
        ASSERT_TRUE(WaitFor([&] {
            return recorder.Runs().size() >= choice && Probes(watch).size() >= choice;
        })) << "choice "
            << choice << ": " << recorder.Runs().size() << " runs recorded, "
            << Probes(watch).size() << " probes deleted";
    }
    ASSERT_TRUE(Responds(glint));
    EXPECT_EQ(glint.FindDialog(), nullptr) << "no message when the page opens";

    const std::vector<RecordedRun> runs = recorder.Runs();
    EXPECT_EQ(runs.size(), 3u) << "one start per choice";
    for (const RecordedRun& run : runs) {
        EXPECT_EQ(Narrow(run.parameters), Narrow(std::wstring(glint::kWebsiteAddress)))
            << "the address, whole, is the parameters";
        EXPECT_EQ(run.show, SW_SHOWNORMAL);
    }

    const auto probes = Probes(watch);
    EXPECT_EQ(probes.size(), 3u) << "each choice writes and deletes its own probe";
    EXPECT_EQ(watch.Deletions().size(), probes.size()) << "the command deletes nothing else";
    for (const auto& probe : probes) {
        SCOPED_TRACE(Narrow(probe.path));
        ASSERT_TRUE(probe.bytes) << "the probe was there until it was deleted";
        EXPECT_EQ(std::string(probe.bytes->begin(), probe.bytes->end()), kProbeBytes);
        EXPECT_FALSE(Exists(probe.path));
    }
    ExpectNoProbeLeft();
    EXPECT_TRUE(inTemp.Unchanged()) << Narrow(inTemp.path());
    EXPECT_TRUE(atRoot.Unchanged()) << Narrow(atRoot.path());
}

TEST_F(WebsiteTest, AProgramWhosePathHasSpacesIsStarted) {
    const bool rootBlankBefore = Exists(L"C:\\blank.html");
    Recorder recorder(directory_.File(L"Html Recorder Dir"), L"html recorder.exe");
    ASSERT_TRUE(recorder.Ready());
    ASSERT_TRUE(association_->OpenWith(recorder.Command()));

    Glint glint(directory_.path());
    ASSERT_TRUE(glint.Started());
    ASSERT_TRUE(ChooseWebsite(glint));
    ASSERT_TRUE(WaitFor([&] { return !recorder.Runs().empty(); }))
        << Narrow(recorder.path()) << " was not started";
    EXPECT_EQ(Narrow(recorder.Runs().front().parameters),
              Narrow(std::wstring(glint::kWebsiteAddress)));
    ASSERT_TRUE(Responds(glint));
    EXPECT_EQ(glint.FindDialog(), nullptr);
    ExpectNoProbeLeft();
    EXPECT_EQ(Exists(L"C:\\blank.html"), rootBlankBefore) << "nothing is written at C:\\";
}

// Each way the page cannot be opened gives one message that says what went
// wrong and gives the address; the program stays up through all of them.
TEST_F(WebsiteTest, WhenThePageCannotBeOpenedTheMessageSaysWhyAndTheProgramGoesOn) {
    struct Case {
        const char* what;
        std::optional<std::wstring> command;
        std::vector<std::wstring> says;
    };
    const std::wstring missing = directory_.File(L"Gone Browser\\browser.exe");
    const Case cases[] = {
        {"nothing opens .html files",
         std::nullopt,
         {L"No program is set up to open web pages (.html files)"}},
        {"the association names no program",
         L"",
         {L"No program is set up to open web pages (.html files)"}},
        {"the program is not there",
         L"\"" + missing + L"\" \"%1\"",
         {L"could not be started:\n" + missing + L"\n"}},
    };

    Glint glint(directory_.path());
    ASSERT_TRUE(glint.Started());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(association_->OpenWith(c.command));
        ASSERT_TRUE(ChooseWebsite(glint));
        const HWND dialog = glint.WaitForDialog();
        ASSERT_NE(dialog, nullptr) << "a message is shown";
        EXPECT_EQ(::GetWindow(dialog, GW_OWNER), glint.main());
        const std::wstring text = Glint::DialogText(dialog);
        for (const std::wstring& part : c.says) {
            EXPECT_NE(text.find(part), std::wstring::npos) << Narrow(text);
        }
        EXPECT_NE(text.find(glint::kWebsiteAddress), std::wstring::npos)
            << "the address, to open by hand: " << Narrow(text);
        ASSERT_TRUE(Glint::Dismiss(dialog));
        EXPECT_EQ(glint.FindDialog(), nullptr) << "one message, not a second";
        EXPECT_TRUE(Responds(glint)) << "the program responds";
        ExpectNoProbeLeft();
    }
    ASSERT_TRUE(glint.Activate());
    PressKeys({VK_CONTROL, 'Q'});
    EXPECT_TRUE(glint.WaitForExit()) << "the program still ends normally";
}

TEST_F(WebsiteTest, AProbeThatCannotBeWrittenIsReportedAndNothingStarts) {
    Recorder recorder(directory_.File(L"recorder"), L"html_recorder.exe");
    ASSERT_TRUE(recorder.Ready());
    ASSERT_TRUE(association_->OpenWith(recorder.Command()));
    const Subfolder missing(directory_.File(L"no such folder"));
    const std::wstring nowhere = missing.path() + L"\\";

    std::optional<Glint> glint;
    {
        const TemporaryFolderOverride override(nowhere);
        glint.emplace(directory_.path());
    }
    ASSERT_TRUE(glint->Started());
    ASSERT_TRUE(ChooseWebsite(*glint));
    const HWND dialog = glint->WaitForDialog();
    ASSERT_NE(dialog, nullptr) << "a message is shown";
    const std::wstring text = Glint::DialogText(dialog);
    EXPECT_NE(text.find(L"could not be written in this folder:\n" + nowhere + L"\n"),
              std::wstring::npos)
        << Narrow(text);
    EXPECT_NE(text.find(glint::kWebsiteAddress), std::wstring::npos) << Narrow(text);
    ASSERT_TRUE(Glint::Dismiss(dialog));
    // The command has run to its end, and nothing the program started is
    // still on its way to being recorded.
    ASSERT_TRUE(glint->Settled());
    ASSERT_TRUE(WaitFor([&] { return glint->StartedProcesses() == 0; }))
        << glint->StartedProcesses() << " processes started by the program still run";
    EXPECT_TRUE(recorder.Runs().empty()) << "nothing is started without a lookup";
    EXPECT_FALSE(Exists(nowhere)) << "the folder is not made";

    // Still fully there: the page opens once the folder exists.
    ASSERT_TRUE(missing.Create());
    ASSERT_TRUE(ChooseWebsite(*glint));
    EXPECT_TRUE(WaitFor([&] { return recorder.Runs().size() == 1; }));
    ASSERT_TRUE(Responds(*glint));
    EXPECT_TRUE(HtmlFilesIn(nowhere).empty()) << "the probe there is deleted too";
}

}  // namespace
}  // namespace e2e
