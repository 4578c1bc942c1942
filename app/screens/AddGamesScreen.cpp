/*
 * Draws a folder browser and turns choices in it into adds to the library. Open reads a folder
 * into a new listing; if that replaces the shown one, BuildRows makes one row object per entry,
 * lays the rows out and hands them to the focus ring. _listing, _rows and the ring's first targets
 * thus share one index, which Choose, AddAll and AddPaths rely on. Update repeats the layout when
 * the canvas changes size.
 */
#include "app/screens/AddGamesScreen.h"

#include "app/GameCollection.h"
#include "app/input/WindowKeys.h"
#include "app/navigation/Navigator.h"
#include "app/screens/ScreenFrame.h"
#include "app/ui/Theme.h"
#include "app/ui/Widgets.h"
#include "common/Log.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/ScrollRect.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

namespace fs = std::filesystem;

namespace {

// The caption of the way up: the folder it leads to.
std::string UpCaption(const fs::path& aParent) {
    // A root has no filename, so its whole path is shown: "/roms" gives "UP TO roms", "/" gives
    // "UP TO /".
    const std::string name = aParent.filename().string();
    return "\x01 UP TO " + Widgets::Printable(name.empty() ? aParent.string() : name);
}

} // namespace

AddGamesScreen::AddGamesScreen(Navigator& aNavigator, GameCollection& aGames)
    : ScreenBase(aNavigator), _games(aGames) {}

AddGamesScreen::~AddGamesScreen() = default;

void AddGamesScreen::Build(engine::Object& aCanvas, Navigator& aNavigator, GameCollection& aGames) {
    aCanvas.AddChild("AddGames").AddComponent<AddGamesScreen>(aNavigator, aGames);
}

// The frame comes first, as the other parts hang on its body. Nothing has a size or a row yet:
// those come from Open in Start, by way of BuildRows and Layout.
void AddGamesScreen::InitInterface() {
    engine::Object& self = GetObject();
    _frame = std::make_unique<ScreenFrame>(self, "ADD GAMES");
    _backButton = &_frame->AddHeaderButton("BackButton", "BACK", Theme::ACCENT, Theme::ACCENT_DARK);
    _addAllButton = &_frame->AddHeaderButton("AddAllButton", "ADD ALL", Theme::SECOND, Theme::SECOND_DARK);
    _backButton->onClick.AddListener([this] { _navigator.GoBack(); });
    _addAllButton->onClick.AddListener([this] { AddAll(); });
    engine::Object& body = _frame->Body();
    engine::Object& path = body.AddChild("Path");
    _pathLabel = &Widgets::Text(path, "", 2.0f, Theme::TEXT_DIM);
    _pathLabel->hAlign = engine::Label::HAlign::Left;
    _list = &body.AddChild("List");
    _content = &_list->AddChild("Content");
    _scroll = &_list->AddComponent<engine::ScrollRect>();
    _scroll->content = _content;
    engine::Object& empty = body.AddChild("Empty");
    _emptyLabel =
        &Widgets::Text(empty, "NO FOLDERS AND NO GAME FILES (.NES, .ZIP) HERE", 2.0f, Theme::TEXT_DIM);
    _emptyLabel->wrap = true;
    empty.SetActive(false);
    engine::Object& status = body.AddChild("Status");
    _statusLabel = &Widgets::Text(status, "", 2.0f);
    _statusLabel->wrap = true;
    _focus.Attach(*_canvas);
}

void AddGamesScreen::Start() {
    // The folder shown last, while it is still there; else the home folder.
    const std::string last = Storage().LoadStringSetting(FOLDER_PREF);
    std::error_code error;
    if (last.empty() || !fs::is_directory(last, error) || !Open(last)) {
        // Copied before the next Open, which clears an error line when it succeeds. If the last
        // folder exists but cannot be read, the page then shows the home folder together with the
        // reason the last one failed.
        const std::string why = _statusText;
        if (!Open(FolderListing::HomeFolder())) return;
        if (!why.empty()) ShowStatus(why, MessageSeverity::Error);
    }
}

// Reads into a local listing, so a failed read leaves the shown folder, its rows and the selection
// as they were. Only while no folder has been shown yet does a failed listing go on to BuildRows.
bool AddGamesScreen::Open(const fs::path& aFolder) {
    FolderListing listing;
    const bool read = listing.Read(aFolder);
    if (!read) {
        const std::string name = Widgets::Printable(listing.Folder().string());
        Log::Write("APP: cannot read the folder " + listing.Folder().string() + ": " + listing.Error());
        ShowStatus("Cannot open " + name + ": " + listing.Error() + ".", MessageSeverity::Error);
        if (!_listing.Folder().empty()) return false; // stays where it was
    }
    // Coming up from a folder selects that folder's row.
    std::string select;
    // Compared before _listing is replaced: going from "/roms/nes" up to "/roms" gives "nes",
    // which BuildRows looks for among the new names. Other moves leave it empty, which selects the
    // first row.
    if (!_listing.Folder().empty() && _listing.Folder().parent_path() == listing.Folder())
        select = _listing.Folder().filename().string();
    _listing = std::move(listing);
    if (read) {
        Storage().SaveStringSetting(FOLDER_PREF, _listing.Folder().string());
        if (_listing.Cut())
            ShowStatus("This folder holds more than " + std::to_string(FolderListing::MAX_ENTRIES) +
                           " entries: the first " + std::to_string(FolderListing::MAX_ENTRIES) +
                           " are shown.",
                       MessageSeverity::Info);
        else if (_statusSeverity == MessageSeverity::Error)
            ShowStatus("", MessageSeverity::Info); // a folder that opened: an old failure no longer holds
    }
    BuildRows(select);
    return read;
}

// The click handlers hold an index into the entries, so rows kept from an earlier listing would
// choose the wrong ones. Layout has to come before UpdateTargets, because Reveal reads the rects
// it gives the rows.
void AddGamesScreen::BuildRows(const std::string& aSelect) {
    for (engine::Object* row : _rows)
        row->Destroy();
    _rows.clear();
    int select = 0;
    bool anyGame = false;
    const std::vector<FolderListing::Entry>& entries = _listing.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const FolderListing::Entry& entry = entries[i];
        engine::Object& row = _content->AddChild(RowName(entry));
        const bool game = entry.kind == FolderListing::Kind::Game;
        anyGame = anyGame || game;
        Widgets::Panel(row, entry.kind == FolderListing::Kind::Game ? Theme::PANEL : Theme::PANEL_LIGHT);
        engine::Button& button = row.AddComponent<engine::Button>();
        button.onClick.AddListener([this, i] { Choose(i); });
        engine::Label& caption = Widgets::Text(row.AddChild("Caption"), "", 2.0f);
        caption.hAlign = engine::Label::HAlign::Left;
        engine::Label& tag = Widgets::Text(row.AddChild("Tag"), game ? "ADD" : "\x04", 2.0f,
                                           game ? Theme::ACCENT : Theme::TEXT_DIM);
        tag.hAlign = engine::Label::HAlign::Right;
        if (!aSelect.empty() && entry.name == aSelect) select = int(i);
        _rows.push_back(&row);
    }
    _addAllButton->GetObject().SetActive(anyGame);
    if (_emptyLabel != nullptr)
        _emptyLabel->GetObject().SetActive(
            std::none_of(entries.begin(), entries.end(),
                         [](const auto& aEntry) { return aEntry.kind != FolderListing::Kind::Parent; }));
    _scroll->SetOffset({0, 0});
    Layout();
    UpdateTargets(select);
}

// The rows go first so that target n is row n and aSelect can be a row index. With 5 rows, ADD ALL
// is target 5 and BACK is 6.
void AddGamesScreen::UpdateTargets(int aSelect) {
    std::vector<FocusRing::Target> targets;
    for (engine::Object* row : _rows) {
        FocusRing::Target target = FocusRing::ButtonTarget(*row->GetComponent<engine::Button>());
        target.reveal = [this, row] { Reveal(*row); };
        targets.push_back(std::move(target));
    }
    for (engine::Button* button : {_addAllButton, _backButton})
        targets.push_back(FocusRing::ButtonTarget(*button));
    _focus.SetTargets(std::move(targets));
    _focus.Select(aSelect);
}

// Scrolls by the least that brings the row into view. localPosition is where the pivot lies, so
// the pivot's share is taken off to find the top: a row 40 high with pivot 0.5 at y 340 spans 320
// to 360, and a view of 300 at offset 0 moves to 60.
void AddGamesScreen::Reveal(const engine::Object& aRow) {
    const float top = aRow.localPosition.y - aRow.pivot.y * aRow.size.y;
    const float bottom = top + aRow.size.y;
    const float view = _list->size.y;
    const float offset = _scroll->Offset().y;
    if (top < offset)
        _scroll->SetOffset({0, top});
    else if (bottom > offset + view)
        _scroll->SetOffset({0, bottom - view});
}

void AddGamesScreen::Choose(size_t aIndex) {
    if (aIndex >= _listing.Entries().size()) return;
    const FolderListing::Entry entry = _listing.Entries()[aIndex]; // Open replaces the listing
    if (entry.kind == FolderListing::Kind::Game)
        AddPaths({entry.path}, {aIndex});
    else
        Open(entry.path);
}

void AddGamesScreen::AddAll() {
    // Filled in step: paths[k] is the file of row rows[k], the pairing AddPaths needs.
    std::vector<fs::path> paths;
    std::vector<size_t> rows;
    const std::vector<FolderListing::Entry>& entries = _listing.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind != FolderListing::Kind::Game) continue;
        paths.push_back(entries[i].path);
        rows.push_back(i);
    }
    if (!paths.empty()) AddPaths(paths, rows);
}

// aPaths, aRows and the result's fileTaken run in parallel: for rows 2, 4 and 5 with taken true,
// false, true, the tags of rows 2 and 5 change. They change in place, without a rebuild, so the
// selection and the scroll offset stay; the next BuildRows writes ADD again.
void AddGamesScreen::AddPaths(const std::vector<fs::path>& aPaths, const std::vector<size_t>& aRows) {
    const GameCollection::AddResult result = _games.Add(aPaths);
    ShowStatus(result.line, result.severity);
    // The rows of the files that are games of the library now say so.
    for (size_t i = 0; i < aPaths.size() && i < aRows.size(); ++i) {
        if (i >= result.fileTaken.size() || !result.fileTaken[i]) continue;
        if (aRows[i] >= _rows.size()) continue;
        if (engine::Object* tag = _rows[aRows[i]]->FindChild("Tag")) {
            auto* label = tag->GetComponent<engine::Label>();
            label->text = "IN LIST";
            label->color = Widgets::ColorOf(Theme::SECOND);
        }
    }
}

bool AddGamesScreen::ShowAddResult(const GameCollection::AddResult& aResult) {
    ShowStatus(aResult.line, aResult.severity);
    return true;
}

// The text is kept as given, for StatusText and for Start; only the label gets the printable form.
void AddGamesScreen::ShowStatus(const std::string& aText, MessageSeverity aSeverity) {
    _statusText = aText;
    _statusSeverity = aSeverity;
    if (_statusLabel == nullptr) return;
    _statusLabel->text = Widgets::Printable(aText);
    _statusLabel->color = Widgets::ColorOf(aSeverity == MessageSeverity::Error ? Theme::DANGER : Theme::TEXT);
}

void AddGamesScreen::Layout() {
    if (_canvas == nullptr) return;
    _laidOut = _canvas->size;
    _frame->Layout(_canvas->size.x, _canvas->size.y);
    engine::Object& body = _frame->Body();
    const float header = _frame->HeaderHeight();
    const float w = body.size.x, h = body.size.y;
    _rowHeight = std::clamp(std::floor(header * 0.8f), 28.0f, 72.0f);
    _textPx = std::max(std::floor(_rowHeight / 18.0f), 1.0f);
    const float margin = std::floor(header * 0.2f);
    const float line = _textPx * 10;
    const float pathH = line + 2 * margin;
    const float statusH = 2 * line + 2 * margin; // two lines: a long result wraps once
    _pathLabel->GetObject().SetRect(margin, 0, std::max(w - 2 * margin, 1.0f), pathH);
    _pathLabel->pixelSize = _textPx;
    // Cut at the start, so that the end of a long path, the folder being shown, stays readable.
    _pathLabel->text = Widgets::FitLine(Widgets::Printable(_listing.Folder().string()), _textPx,
                                        w - 2 * margin, Widgets::Cut::Start);
    const float listH = std::max(h - pathH - statusH, _rowHeight);
    _list->SetRect(margin, pathH, std::max(w - 2 * margin, 1.0f), listH);
    _emptyLabel->GetObject().SetRect(margin, pathH, std::max(w - 2 * margin, 1.0f), listH);
    _emptyLabel->pixelSize = _textPx;
    _statusLabel->GetObject().SetRect(margin, h - statusH, std::max(w - 2 * margin, 1.0f), statusH);
    _statusLabel->pixelSize = _textPx;
    LayoutRows();
}

// Uses entries[i] for _rows[i] without a check, so no layout may run between a new _listing and
// its BuildRows. There is no gap after the last row: 10 rows of 48 with a gap of 3 make 507. With
// no rows the sum would be negative, hence the least height of 1.
void AddGamesScreen::LayoutRows() {
    const float w = _list->size.x;
    const float gap = std::max(std::floor(_rowHeight / 16.0f), 2.0f);
    const float pad = std::floor(_rowHeight * 0.3f);
    const float tagW = _textPx * 40; // "IN LIST" and a little room
    _content->SetRect(0, 0, w, std::max(float(_rows.size()) * (_rowHeight + gap) - gap, 1.0f));
    const std::vector<FolderListing::Entry>& entries = _listing.Entries();
    for (size_t i = 0; i < _rows.size(); ++i) {
        engine::Object& row = *_rows[i];
        row.SetRect(0, float(i) * (_rowHeight + gap), w, _rowHeight);
        const FolderListing::Entry& entry = entries[i];
        const std::string text = entry.kind == FolderListing::Kind::Parent ? UpCaption(entry.path)
                                 : entry.kind == FolderListing::Kind::Folder
                                     ? Widgets::Printable(entry.name) + "/"
                                     : Widgets::Printable(entry.name);
        engine::Object* caption = row.FindChild("Caption");
        caption->SetRect(pad, 0, std::max(w - 2 * pad - tagW, 1.0f), _rowHeight);
        auto* label = caption->GetComponent<engine::Label>();
        label->pixelSize = _textPx;
        // Cut in the middle, so a long file name keeps its beginning and its extension.
        label->text = Widgets::FitLine(text, _textPx, w - 2 * pad - tagW, Widgets::Cut::Middle);
        engine::Object* tag = row.FindChild("Tag");
        tag->SetRect(w - pad - tagW, 0, tagW, _rowHeight);
        tag->GetComponent<engine::Label>()->pixelSize = _textPx;
    }
    // Set again because the list and the content have just changed size under it.
    _scroll->SetOffset(_scroll->Offset());
}

void AddGamesScreen::Update() {
    if (_canvas != nullptr && _canvas->size != _laidOut) Layout();
    _focus.Update();
}

// The function keys get releases too, everything after them only presses. A held Escape goes back
// once, while a held Backspace climbs one folder with each repeat.
void AddGamesScreen::OnKey(const engine::KeyEvent& aEvent) {
    if (!IsActiveAndEnabled() || WindowKeys::IsFullscreenKey(aEvent)) return;
    if (OnFunctionKey(aEvent)) return;
    if (!aEvent.pressed) return;
    if (FocusRing::IsBackKey(aEvent.key)) {
        if (!aEvent.repeat) _backButton->Click();
        return;
    }
    if (aEvent.key == engine::Key::Backspace) {
        const auto& entries = _listing.Entries();
        // The way up, if there is one, is the first entry; in a folder without it Backspace does
        // nothing.
        if (!entries.empty() && entries.front().kind == FolderListing::Kind::Parent) {
            _focus.Show();
            Choose(0);
        }
        return;
    }
    _focus.OnKey(aEvent);
}

} // namespace octopad::app
