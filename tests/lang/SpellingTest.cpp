// The words a player and an attendant read, spelt as the station means them: every word of the
// built-in message table and of the captions the sources give is in the word list kept beside
// this test (tests/lang/words.txt), and every word of the list is still used. A new typo fails
// here, naming the text and the file it came from; a new word goes into the list once it is
// checked.
//
// The captions are found in the sources: the English default that comes with a message id (the
// lookups Text, Message, MenuText, Up and the other helpers below take it as the argument after the
// id), a lock's message, the literal captions of labels, buttons, selectors and message boxes, and
// the rows of the layouts' caption tables ("{id, text}" in layouts/*/*Captions.cpp).
#include "support/db/TestDatabase.h"

#include "db/fb/IBPP.h"
#include "fwk/base/Utf8.h"
#include "lang/BuiltInMessages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A text a person reads and where it comes from.
struct Source {
    std::string text;
    std::string where;
};

// ---- the sources' captions --------------------------------------------------------------------

struct Token {
    enum Kind { Name, Number, String, Punct } kind;
    std::string text;   // a string's bytes with its escapes read; adjacent strings joined
};

// The C++ tokens of a source, comments left out; enough of the language to find calls and their
// arguments, not a compiler's.
std::vector<Token> Tokens(const std::string& s)
{
    std::vector<Token> out;
    size_t i = 0;
    const size_t n = s.size();
    auto quoted = [&](char quote) {
        std::string text;
        ++i;
        while (i < n && s[i] != quote) {
            if (s[i] == '\\' && i + 1 < n) {
                const char e = s[i + 1];
                text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                i += 2;
            } else {
                text += s[i++];
            }
        }
        ++i;
        return text;
    };
    while (i < n) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            while (i < n && s[i] != '\n')
                ++i;
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == 'R' && s.compare(i, 2, "R\"") == 0) {
            // A raw string: R"delim( ... )delim".
            const size_t open = s.find('(', i);
            const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
            const size_t end = s.find(close, open);
            const std::string text = s.substr(open + 1, end - open - 1);
            i = end == std::string::npos ? n : end + close.size();
            out.push_back({Token::String, text});
        } else if (c == '"') {
            const std::string text = quoted('"');
            if (!out.empty() && out.back().kind == Token::String)
                out.back().text += text;
            else
                out.push_back({Token::String, text});
        } else if (c == '\'') {
            quoted('\'');
            out.push_back({Token::Number, "'"});
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const size_t start = i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
                ++i;
            out.push_back({Token::Name, s.substr(start, i - start)});
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            const size_t start = i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == '\''))
                ++i;
            out.push_back({Token::Number, s.substr(start, i - start)});
        } else {
            out.push_back({Token::Punct, std::string(1, c)});
            ++i;
        }
    }
    return out;
}

// The lookups that take a message id and, as the argument after it, the English text to show
// when the language has none.
const std::set<std::string> kIdLookups = {
    "Text",          "text",     "Message",    "MenuText", "Up",          "GetMessage", "FindMessage",
    "PayoutText",    "PayoutEndText", "HistoryMessage", "GroupLabel", "ViewerMessage", "MenuMessage",
    "ShowPopup",     "lower",    "upper",      "prime",    "title",       "split",
};
// Calls whose first argument is a caption.
const std::set<std::string> kFirstIsCaption = {"SetCaption", "setCaption", "SetText", "AddLabel", "AddSectionLabel",
                                               "AddSelector"};
// Calls whose second argument is a caption (a button's after its id, a selector's option).
const std::set<std::string> kSecondIsCaption = {"AddButton", "AddSelectorOption"};

// The texts of one source (its path for the report); caption tables give their rows too.
std::vector<Source> CaptionsOf(const std::string& code, const std::string& where, bool captionTable)
{
    const std::vector<Token> t = Tokens(code);
    std::vector<Source> found;
    // A parameter name or key ("ALLOW_INDIVISIBLE_DENOMINATIONS") and a folder ("/KORVA") are
    // matched by stored rows and the installation as they are: no caption.
    auto named = [](const std::string& text) {
        if (text[0] == '/')
            return text.find(' ') == std::string::npos;
        bool bar = false;
        for (const char c : text) {
            if (c == '_')
                bar = true;
            else if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)))
                return false;
        }
        return bar;
    };
    // The strings of an argument outside the calls in it (those are looked at on their own).
    auto take = [&](const std::vector<Token>& argument) {
        int depth = 0;
        for (const Token& token : argument) {
            if (token.kind == Token::Punct && (token.text == "(" || token.text == "[" || token.text == "{"))
                ++depth;
            else if (token.kind == Token::Punct && (token.text == ")" || token.text == "]" || token.text == "}"))
                --depth;
            else if (depth == 0 && token.kind == Token::String && !token.text.empty() && !named(token.text))
                found.push_back({token.text, where});
        }
    };
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (captionTable && t[i].kind == Token::Punct && t[i].text == "{" && i + 4 < t.size() &&
            t[i + 1].kind == Token::Number && t[i + 2].text == "," && t[i + 3].kind == Token::String &&
            t[i + 4].text == "}") {
            take({t[i + 3]});
            continue;
        }
        // A table row that names its message: {key, id, "default", ...} (the attendant rights, the
        // setup menu's buttons, a panel's selectors).
        if (t[i].kind == Token::Punct && t[i].text == "{" && i + 5 < t.size() &&
            (t[i + 1].kind == Token::Name || t[i + 1].kind == Token::String) && t[i + 2].text == "," &&
            t[i + 3].kind == Token::Number && t[i + 4].text == "," && t[i + 5].kind == Token::String) {
            take({t[i + 5]});
            continue;
        }
        if (t[i].kind != Token::Name || t[i + 1].text != "(")
            continue;
        const std::string& name = t[i].text;
        const bool idLookup = kIdLookups.count(name) > 0;
        if (!idLookup && !kFirstIsCaption.count(name) && !kSecondIsCaption.count(name) && name != "AppendLock" &&
            name != "ShowMessage")
            continue;
        // The arguments, split at the commas outside brackets.
        std::vector<std::vector<Token>> arguments(1);
        int depth = 0;
        size_t j = i + 2;
        for (; j < t.size(); ++j) {
            const std::string& p = t[j].kind == Token::Punct ? t[j].text : std::string();
            if (p == "(" || p == "[" || p == "{")
                ++depth;
            if (p == ")" || p == "]" || p == "}") {
                if (depth == 0)
                    break;
                --depth;
            }
            if (p == "," && depth == 0)
                arguments.emplace_back();
            else
                arguments.back().push_back(t[j]);
        }
        auto argument = [&](size_t k) { return k < arguments.size() ? arguments[k] : std::vector<Token>{}; };
        if (idLookup) {
            for (size_t k = 0; k + 1 < arguments.size(); ++k)
                if (arguments[k].size() == 1 && arguments[k][0].kind == Token::Number) {
                    take(argument(k + 1));
                    break;
                }
        } else if (name == "AppendLock") {
            take(argument(3));   // (id, name, message id, message, ...)
        } else if (name == "ShowMessage") {
            for (const auto& a : arguments)
                take(a);
        } else {
            take(argument(kFirstIsCaption.count(name) ? 0 : 1));
        }
    }
    return found;
}

std::string SourceDir()
{
    const char* dir = std::getenv("STATION_SOURCE_DIR");
    return dir != nullptr ? dir : "";
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every text a person reads: the built-in table's rows and the sources' captions.
std::vector<Source> StationTexts()
{
    std::vector<Source> texts;
    for (size_t i = 0; i < lang::BuiltInMessageCount(); ++i)
        texts.push_back({lang::BuiltInMessages()[i].text,
                         "the built-in message " + std::to_string(lang::BuiltInMessages()[i].id)});
    const fs::path root = fs::path(SourceDir()) / "src/terminal";
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        const std::string relative = fs::relative(e.path(), SourceDir()).string();
        const bool table = relative.find("/layouts/") != std::string::npos &&
                           e.path().filename().string().find("Captions.cpp") != std::string::npos;
        for (Source& s : CaptionsOf(ReadFile(e.path()), relative, table))
            texts.push_back(std::move(s));
    }
    return texts;
}

// ---- words -------------------------------------------------------------------------------------

bool IsLetter(int32_t cp)
{
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
           (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) ||   // Latin letters with their marks
           (cp >= 0x370 && cp <= 0x3FF);                                   // Greek
}

// The words of a text, in lower case: runs of letters, the C library's conversions ("%d",
// "%-8s", "%%") left out.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    auto end = [&] {
        if (!word.empty())
            words.push_back(MyUtils::ToLower(word));
        word.clear();
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '%') {
            end();
            size_t k = i + 1;
            while (k < text.size() && std::strchr("-+ #0123456789.lhz", text[k]) != nullptr)
                ++k;
            i = k < text.size() ? k + 1 : k;
            continue;
        }
        const char* next = nullptr;
        const int32_t cp = MyUtils::Utf8Decode(text.c_str() + i, &next);
        const size_t length = next > text.c_str() + i ? static_cast<size_t>(next - (text.c_str() + i)) : 1;
        if (IsLetter(cp))
            word.append(text, i, length);
        else
            end();
        i += length;
    }
    end();
    return words;
}

// The list: lower-case words separated by blanks or line ends; "#" starts a comment.
std::set<std::string> WordList(const std::string& text)
{
    std::set<std::string> list;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        for (std::string w; words >> w;)
            list.insert(w);
    }
    return list;
}

// Each word of the texts the list lacks, with the first text and place that use it.
std::map<std::string, Source> Unknown(const std::vector<Source>& texts, const std::set<std::string>& list)
{
    std::map<std::string, Source> unknown;
    for (const Source& s : texts)
        for (const std::string& w : Words(s.text))
            if (!list.count(w) && !unknown.count(w))
                unknown[w] = s;
    return unknown;
}

// ---- the check itself, on small sources --------------------------------------------------------

TEST(SpellingCheck, FindsTheCaptionsOfASourceAndTheirWordsThatAreNotInTheList)
{
    const struct {
        const char* what;
        std::string code;
        bool table;
        std::vector<std::string> texts;
    } cases[] = {
        {"a menu text after its id", R"(b->SetCaption(menushell::MenuText(1709, "Pay via Hanpday"), 0);)", false,
         {"Pay via Hanpday"}},
        {"an id after the widget", R"(split(mpBtnMax, 693, "Crown", false);)", false, {"Crown"}},
        {"a lock's message, not its name",
         R"(p->AppendLock(LOCK_HOPPER_PAYOUT, "Hopper payout lock", 1514, "Hoper payout in progress.", "On");)", false,
         {"Hoper payout in progress."}},
        {"a button's caption after its id", R"(AddButton("btnPay", "Hoper Test", 180, 648);)", false, {"Hoper Test"}},
        {"the literal parts of a caption", R"(AddSectionLabel("Hoper " + hopper + " Stock", 535);)", false,
         {"Hoper ", " Stock"}},
        {"a message box's lines", R"(ShowMessage("CRITICAL ERROR:", "Communication error", "", 500);)", false,
         {"CRITICAL ERROR:", "Communication error"}},
        {"strings written in two pieces", "Message(1526, \"Min \"\n \"Bet\");", false, {"Min Bet"}},
        {"a caption table's row", R"(static const Row kTexts[] = {{624, "Info"}, {628, "START"}};)", true,
         {"Info", "START"}},
        {"no caption table elsewhere", R"(static const Row kRows[] = {{624, "INFO_ROW"}};)", false, {}},
        {"a row that names its message",
         R"(const Right kRights[] = {{AR_MONEY, 1528, "Money Colect Mode", "", 0, 8}, {"btn10", 662, "Setup", "[ 10 ]"}};)",
         false, {"Money Colect Mode", "Setup"}},
        {"parameter names and folders are no captions",
         R"(AddSelector("ALLOW_ALLWAYS_TOGGLE", 3, Text(1647, "Board Track")); const Row r[] = {{"KORVA", 7, "/KORVA"}};)",
         false, {"Board Track"}},
        {"log lines and comments are no captions",
         "Logf(LOG_WARN, 0, \"Hoper%d\");\n// MenuText(1, \"commented out\")\n/* Text(2, \"neither\") */", false, {}},
        {"a lookup without an id", R"(Message(name, "not a default");)", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> texts;
        for (const Source& s : CaptionsOf(c.code, "x.cpp", c.table))
            texts.push_back(s.text);
        EXPECT_EQ(texts, c.texts);
    }
    EXPECT_EQ(Words("Credit: %d EUR, %-8s 100%% Gr\xC3\xBC\xC3\x9F" "e \xC8\x98TERGE l'ora"),
              (std::vector<std::string>{"credit", "eur", "gr\xC3\xBC\xC3\x9F" "e", "\xC8\x99terge", "l", "ora"}));
    const std::set<std::string> list = WordList("pay via # the button's words\nhandpay\n");
    const auto unknown = Unknown({{"Pay via Hanpday", "x.cpp"}, {"PAY VIA HANDPAY", "y.cpp"}}, list);
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown.begin()->first, "hanpday");
    EXPECT_EQ(unknown.begin()->second.where, "x.cpp");
}

// ---- the station's texts -----------------------------------------------------------------------

class StationSpelling : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (SourceDir().empty())
            GTEST_SKIP() << "STATION_SOURCE_DIR is not set";
        texts = StationTexts();
        list = WordList(ReadFile(fs::path(SourceDir()) / "tests/lang/words.txt"));
        ASSERT_FALSE(list.empty()) << "no word list in tests/lang/words.txt";
    }
    std::vector<Source> texts;
    std::set<std::string> list;
};

TEST_F(StationSpelling, EveryWordAPersonReadsIsInTheWordList)
{
    ASSERT_GT(texts.size(), 1000u) << "the sources' captions were not found";
    std::ostringstream report;
    const auto unknown = Unknown(texts, list);
    for (const auto& [word, source] : unknown)
        report << "\n  '" << word << "' in \"" << source.text << "\" (" << source.where << ")";
    EXPECT_TRUE(unknown.empty()) << unknown.size()
                                 << " words are not in tests/lang/words.txt: a typo to mend, or a new word to add "
                                    "to the list once checked:"
                                 << report.str();
}

TEST_F(StationSpelling, EveryWordOfTheListIsStillUsed)
{
    std::set<std::string> used;
    for (const Source& s : texts)
        for (const std::string& w : Words(s.text))
            used.insert(w);
    std::ostringstream report;
    int stale = 0;
    for (const std::string& w : list)
        if (!used.count(w)) {
            report << " " << w;
            ++stale;
        }
    EXPECT_EQ(stale, 0) << "words of tests/lang/words.txt no text uses any more (a mended typo stays listed?):"
                        << report.str();
}

// ---- the database's stored texts -------------------------------------------------------------

std::vector<std::string> EnglishRows(IBPP::Database& db, int id)
{
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute("SELECT LANG_MESSAGE FROM LANG_MESSAGES WHERE LANG_ID = 11 AND LANG_MSG_ID = " + std::to_string(id) +
                " ORDER BY LANG_MESSAGE");
    std::vector<std::string> rows;
    while (st->Fetch()) {
        std::string text;
        st->Get(1, text);
        rows.push_back(text);
    }
    st.clear();
    tr->Commit();
    return rows;
}

// The schema script applied again to the test database, as an upgrade applies a script it has not
// recorded yet (as the run command brings its demo database up); what the upgrade said.
std::string UpgradeAgain(const std::string& script)
{
    stationtest::TestDatabase& database = stationtest::TestDatabase::Get();
    stationtest::ExecuteOnOwnConnection("DELETE FROM SCHEMA_SCRIPTS WHERE SCRIPT_NAME = '" + script + "'");
    const std::string command = "ISC_USER='" + database.User() + "' ISC_PASSWORD='" + database.Password() + "' bash '" +
                                SourceDir() + "/scripts/db-create.sh' --server '" + database.Server() + "' --upgrade '" +
                                database.Path() + "' 2>&1";
    FILE* run = ::popen(command.c_str(), "r");
    if (run == nullptr)
        return "the upgrade did not start";
    std::string said;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, run) != nullptr)
        said += buffer;
    const int status = ::pclose(run);
    EXPECT_EQ(status, 0) << said;
    EXPECT_NE(said.find(script), std::string::npos) << said;
    return said;
}

void AddEnglishRow(int id, const std::string& text)
{
    stationtest::ExecuteOnOwnConnection(
        "INSERT INTO LANG_MESSAGES (LANG_MSG_ID, LANG_MSG_SUB_ID, LANG_ID, LANG_MESSAGE) VALUES (" + std::to_string(id) +
        ", 0, 11, '" + text + "')");
}

// A database that stored the misspelt English defaults has them mended when it is brought up to
// date; a wording of the installation's own stays.
TEST(StoredTexts, MisspeltDefaultsAreMendedWhenTheDatabaseIsBroughtUpToDate)
{
    if (SourceDir().empty())
        GTEST_SKIP() << "STATION_SOURCE_DIR is not set";
    stationtest::TestDatabase& database = stationtest::TestDatabase::Get();
    using stationtest::ExecuteOnOwnConnection;
    ExecuteOnOwnConnection("DELETE FROM LANG_MESSAGES WHERE LANG_ID = 11 AND LANG_MSG_ID IN (1514, 1709)");
    AddEnglishRow(1709, "Pay via Hanpday");
    AddEnglishRow(1514, "Hoper payout in progress. Please wait.");
    AddEnglishRow(1709, "Handpay, please");
    UpgradeAgain("090_message_spelling.sql");
    IBPP::Database db = database.Connect();
    EXPECT_EQ(EnglishRows(db, 1709), (std::vector<std::string>{"Handpay, please", "Pay via Handpay"}));
    EXPECT_EQ(EnglishRows(db, 1514), std::vector<std::string>{"Hopper payout in progress. Please wait."});
    db->Disconnect();
    ExecuteOnOwnConnection("DELETE FROM LANG_MESSAGES WHERE LANG_ID = 11 AND LANG_MSG_ID IN (1514, 1709)");
}

// The captions mended since: each stored row that reads as the old default is mended by the
// upgrade, a wording of the installation's own stays, and the mended text is the one the station
// itself gives now (its source names the id with it).
struct MendedCaption {
    int language;
    int id;
    const char* old;
    const char* text;
    const char* source;   // the file under src/terminal that gives the default
};
const MendedCaption kMendedCaptions[] = {
    {11, 1528, "Money Colect Mode", "Money Collect Mode", "game/keys/TAdminKey.cpp"},
    {11, 1770, "Game Coninue (cupola confirm)", "Game Continue (cupola confirm)", "game/keys/TAdminKey.cpp"},
    {11, 1754, "Coupola open/close", "Cupola open/close", "game/keys/TAdminKey.cpp"},
    {11, 949, "All doors must be closed to open coupola cover!", "All doors must be closed to open cupola cover!",
     "menu/machine/TCylinderControl.cpp"},
    {11, 816, "Asigned credit", "Assigned credit", "menu/logs/MoneyLogViewers.cpp"},
    {11, 1613, "Alghorithm Intensity", "Algorithm Intensity", "menu/config/TGameConfig.cpp"},
    {11, 1522, "Indivisible denomies", "Indivisible denominations", "menu/config/TPlayBoardConfig.cpp"},
    {11, 662, "Peripherial Setup", "Peripheral Setup", "menu/shell/TSetupPanel.cpp"},
    {11, 919, "Key programing utility", "Key programming utility", "menu/hostkeys/TKeyProgramm.cpp"},
    {22, 207, "Temrinalul este blocat. Chemati operatorul pentru deblocare",
     "Terminalul este blocat. Chemati operatorul pentru deblocare", "lang/BuiltInMessages.cpp"},
    {22, 1575, "Verisune terminal", "Versiune terminal", "lang/BuiltInMessages.cpp"},
};

TEST(StoredTexts, MisspeltCaptionsStoredAsDefaultsAreMendedAndTheirOwnWordingsStay)
{
    if (SourceDir().empty())
        GTEST_SKIP() << "STATION_SOURCE_DIR is not set";
    stationtest::TestDatabase& database = stationtest::TestDatabase::Get();
    using stationtest::ExecuteOnOwnConnection;
    auto rows = [](IBPP::Database& db, int language, int id) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Execute("SELECT LANG_MESSAGE FROM LANG_MESSAGES WHERE LANG_ID = " + std::to_string(language) +
                    " AND LANG_MSG_ID = " + std::to_string(id) + " ORDER BY LANG_MESSAGE");
        std::vector<std::string> texts;
        for (std::string text; st->Fetch(); texts.push_back(text))
            st->Get(1, text);
        st.clear();
        tr->Commit();
        return texts;
    };
    auto clear = [&](const MendedCaption& c) {
        ExecuteOnOwnConnection("DELETE FROM LANG_MESSAGES WHERE LANG_ID = " + std::to_string(c.language) +
                               " AND LANG_MSG_ID = " + std::to_string(c.id));
    };
    auto add = [](const MendedCaption& c, const std::string& text) {
        ExecuteOnOwnConnection("INSERT INTO LANG_MESSAGES (LANG_MSG_ID, LANG_MSG_SUB_ID, LANG_ID, LANG_MESSAGE) VALUES (" +
                               std::to_string(c.id) + ", 0, " + std::to_string(c.language) + ", '" + text + "')");
    };
    for (const MendedCaption& c : kMendedCaptions) {
        clear(c);
        add(c, c.old);
        const std::string source = ReadFile(fs::path(SourceDir()) / "src/terminal" / c.source);
        EXPECT_NE(source.find(std::to_string(c.id) + ", \"" + c.text + "\""), std::string::npos)
            << c.source << " does not give message " << c.id << " as \"" << c.text << "\"";
        EXPECT_EQ(source.find(c.old), std::string::npos) << c.source << " still gives \"" << c.old << "\"";
    }
    add(kMendedCaptions[0], "Collecting money");
    UpgradeAgain("093_caption_spelling.sql");
    IBPP::Database db = database.Connect();
    for (const MendedCaption& c : kMendedCaptions) {
        std::vector<std::string> expected{c.text};
        if (&c == &kMendedCaptions[0])
            expected = {"Collecting money", c.text};
        EXPECT_EQ(rows(db, c.language, c.id), expected) << "message " << c.id << " of language " << c.language;
    }
    db->Disconnect();
    for (const MendedCaption& c : kMendedCaptions)
        clear(c);
}

// Player messages that had no English text: a station that showed one stored its row empty, and
// the line stood blank. A fresh station stores the system GUI's default; an upgrade fills the
// empty rows with the same text.
struct EmptyLine {
    const char* script;
    int id;
    const char* text;
};
const EmptyLine kEmptyLines[] = {
    {"091_suspended_game_texts.sql", 780, "--- GAME SUSPENDED ---"},
    {"091_suspended_game_texts.sql", 788, "Please call the attendant."},
    {"092_message_defaults.sql", 52, "Database error"},
    {"092_message_defaults.sql", 100, "The wheel is restarting"},
    {"092_message_defaults.sql", 101, "The terminal is restarting"},
    {"092_message_defaults.sql", 106, "The wheel is shutting down"},
    {"092_message_defaults.sql", 206, "Not enough credit"},
    {"092_message_defaults.sql", 213, "Bets are limited"},
    {"092_message_defaults.sql", 218, "Bets are limited"},
    {"092_message_defaults.sql", 223, "No access to the wheel: terminal locked"},
    {"092_message_defaults.sql", 763, "You have received"},
    {"092_message_defaults.sql", 764, "You have been paid"},
    {"092_message_defaults.sql", 781, "Registration error"},
    {"092_message_defaults.sql", 782, "Error removing the registration"},
    {"092_message_defaults.sql", 783, "Game ID error: restoring the bets and calculating the wins"},
    {"092_message_defaults.sql", 784, "Database error: trying to repair"},
    {"092_message_defaults.sql", 787, "Please wait..."},
    {"092_message_defaults.sql", 794, "Money collection mode"},
    {"092_message_defaults.sql", 1512, "Win calculation error: is this a single zero wheel?"},
    {"092_message_defaults.sql", 1524, "Please confirm the bill."},
};

std::string EmptyLineIds()
{
    std::string ids;
    for (const EmptyLine& line : kEmptyLines)
        ids += (ids.empty() ? "" : ", ") + std::to_string(line.id);
    return ids;
}

// Brought up to date, every empty row reads its text; a wording of the installation's own stays
// beside it.
TEST(StoredTexts, EmptyPlayerLinesGetTheirTextsWhenTheDatabaseIsBroughtUpToDate)
{
    if (SourceDir().empty())
        GTEST_SKIP() << "STATION_SOURCE_DIR is not set";
    stationtest::TestDatabase& database = stationtest::TestDatabase::Get();
    using stationtest::ExecuteOnOwnConnection;
    const std::string clear = "DELETE FROM LANG_MESSAGES WHERE LANG_ID = 11 AND LANG_MSG_ID IN (" + EmptyLineIds() + ")";
    ExecuteOnOwnConnection(clear);
    std::set<std::string> scripts;
    for (const EmptyLine& line : kEmptyLines) {
        AddEnglishRow(line.id, "");
        scripts.insert(line.script);
    }
    AddEnglishRow(788, "Call the floor staff");
    AddEnglishRow(206, "Insert credit first");
    for (const std::string& script : scripts)
        UpgradeAgain(script);
    IBPP::Database db = database.Connect();
    for (const EmptyLine& line : kEmptyLines) {
        std::vector<std::string> expected{line.text};
        if (line.id == 788)
            expected = {"Call the floor staff", line.text};
        if (line.id == 206)
            expected = {"Insert credit first", line.text};
        EXPECT_EQ(EnglishRows(db, line.id), expected) << "message " << line.id;
    }
    db->Disconnect();
    ExecuteOnOwnConnection(clear);
}

// The upgrade writes the very text a fresh station stores: the default the system GUI gives each id.
TEST(StoredTexts, UpgradeTextsAreTheDefaultsOfTheSystemGUI)
{
    if (SourceDir().empty())
        GTEST_SKIP() << "STATION_SOURCE_DIR is not set";
    const std::vector<Token> t = Tokens(ReadFile(fs::path(SourceDir()) / "src/terminal/app/TSystemGUI.cpp"));
    std::map<int, std::string> defaults;
    for (size_t i = 0; i + 5 < t.size(); ++i)
        if (t[i].kind == Token::Name && t[i].text == "prime" && t[i + 1].text == "(" &&
            t[i + 2].kind == Token::Number && t[i + 3].text == "," && t[i + 4].kind == Token::String)
            defaults[std::stoi(t[i + 2].text)] = t[i + 4].text;
    for (const EmptyLine& line : kEmptyLines) {
        ASSERT_TRUE(defaults.count(line.id)) << "the system GUI gives message " << line.id << " no default";
        EXPECT_EQ(defaults[line.id], line.text) << "message " << line.id;
        const std::string script = ReadFile(fs::path(SourceDir()) / "db/schema" / line.script);
        EXPECT_NE(script.find("'" + std::string(line.text) + "'\n  WHERE LANG_ID = 11 AND LANG_MSG_ID = " +
                              std::to_string(line.id) + " AND"),
                  std::string::npos)
            << line.script << " does not fill message " << line.id;
    }
}

} // namespace
