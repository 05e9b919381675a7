/*
 * Defines bands and controls once, then records layout compactly. print() stores each laid-out
 * band as a Placed entry, with its field texts appended to one zero-separated string, and
 * pageStarts_ marks where each page's entries begin. page() rebuilds a page's PageItems on request
 * by walking its Placed entries and reading the field texts back in control order, so layBand and
 * buildBand must visit a band's controls in the same order. open() clears everything, and
 * endPages() closes the current page with its footer.
 */
#include "platform/report/report.h"

#include <malloc.h>

#include <utility>

#include "platform/core/pictures.h"
#include "platform/core/strings.h"
#include "platform/core/unknown_name.h"

namespace pf {

// Returns pointers into items; they stay valid only while the page's items vector is unchanged.
std::vector<const PageItem*> ReportPage::itemsOf(const std::string& control) const {
  std::vector<const PageItem*> out;
  for (const PageItem& i : items)
    if (i.control == control) out.push_back(&i);
  return out;
}

std::vector<std::string> ReportPage::textsOf(const std::string& control) const {
  std::vector<std::string> out;
  for (const PageItem* i : itemsOf(control)) out.push_back(i->text);
  return out;
}

// An unbound binding gives an empty text. A numeric binding is read as a number and any other as
// text, then formatted through the picture if there is one.
std::string reportFieldText(const Binding& use) {
  if (!use.bound()) return {};
  Value v = use.numeric() ? Value(use.getNumber()) : Value(use.get());
  std::string text = use.picture.empty() ? v.text() : format(v, use.picture);
  // Numbers are placed by the control's alignment, not by their padding.
  return use.numeric() ? trim(text) : clip(text);
}

namespace {
// Calls glibc's malloc_trim with zero padding, so the allocator gives free heap memory back to the
// system where it can.
void releaseFreeMemory() { malloc_trim(0); }
}  // namespace

Report::Report(std::string jobName) : jobName_(std::move(jobName)) {}

// Calling this again replaces the header and all its controls; the header is laid at its own x and
// y on every page.
ReportBand& Report::header(double x, double y, double w, double h, const ReportFont& font) {
  header_ = ReportBand{"header", x, y, w, h, font, {}};
  hasHeader_ = true;
  return header_;
}

ReportBand& Report::footer(double x, double y, double w, double h, const ReportFont& font) {
  footer_ = ReportBand{"footer", x, y, w, h, font, {}};
  hasFooter_ = true;
  return footer_;
}

// Detail bands are appended, so a reference from an earlier detail() call can be invalidated when
// details_ grows; add a band's controls before the next detail().
ReportBand& Report::detail(const std::string& name, double w, double h, const ReportFont& font) {
  details_.push_back(ReportBand{name, 0, 0, w, h, font, {}});
  return details_.back();
}

namespace {
// Overwrites the control's font with the band's; bold() or withFont() on the returned reference
// change it afterwards. Pushing into band.controls can invalidate references to earlier controls.
ReportControl& add(ReportBand& band, ReportControl c) {
  c.font = band.font;
  band.controls.push_back(std::move(c));
  return band.controls.back();
}
}  // namespace

ReportControl& Report::text(ReportBand& band, const std::string& name, const std::string& text, double x, double y,
                            double w, double h, Align align) {
  ReportControl c;
  c.kind = ReportControl::Kind::Text;
  c.name = name;
  c.text = text;
  c.x = x, c.y = y, c.w = w, c.h = h, c.align = align;
  return add(band, std::move(c));
}

ReportControl& Report::field(ReportBand& band, const std::string& name, const Binding& use, double x, double y,
                             double w, double h, Align align) {
  ReportControl c;
  c.kind = ReportControl::Kind::Field;
  c.name = name;
  c.use = use;
  c.x = x, c.y = y, c.w = w, c.h = h, c.align = align;
  return add(band, std::move(c));
}

ReportControl& Report::line(ReportBand& band, const std::string& name, double x, double y, double w, double h) {
  ReportControl c;
  c.kind = ReportControl::Kind::Line;
  c.name = name;
  c.x = x, c.y = y, c.w = w, c.h = h;
  return add(band, std::move(c));
}

// The picture is kept in text and is applied to the page number only when the page is built.
ReportControl& Report::pageNumber(ReportBand& band, const std::string& name, const std::string& picture, double x,
                                  double y, double w, double h, Align align) {
  ReportControl c;
  c.kind = ReportControl::Kind::PageNumber;
  c.name = name;
  c.text = picture;
  c.x = x, c.y = y, c.w = w, c.h = h, c.align = align;
  return add(band, std::move(c));
}

// Sets every Text control whose name matches under foldEqual, in any band, not only the first;
// Field, Line and PageNumber controls are skipped.
bool Report::setText(const std::string& control, const std::string& text) {
  bool found = false;
  auto set = [&](ReportBand& b) {
    for (ReportControl& c : b.controls)
      if (c.kind == ReportControl::Kind::Text && foldEqual(c.name, control)) {
        c.text = text;
        found = true;
      }
  };
  set(header_);
  set(footer_);
  for (ReportBand& b : details_) set(b);
  if (!found) unknownName("text control", control, "report " + jobName_);
  return found;
}

// Unlike setText, any kind of control matches, and only the first found counts, searching header,
// footer, then details in order. A Field gives its empty text member, and a PageNumber gives its
// picture.
std::string Report::textOf(const std::string& control) const {
  auto find = [&](const ReportBand& b, std::string& out) {
    for (const ReportControl& c : b.controls)
      if (foldEqual(c.name, control)) {
        out = c.text;
        return true;
      }
    return false;
  };
  std::string out;
  if (find(header_, out) || find(footer_, out)) return out;
  for (const ReportBand& b : details_)
    if (find(b, out)) return out;
  unknownName("control", control, "report " + jobName_);
  return {};
}

// Drops all pages and fixes the document's size from pageWidth and pageHeight, so changes to those
// later do not reach this document.
void Report::open() {
  discardPages();
  docWidth_ = pageWidth;
  docHeight_ = pageHeight;
  open_ = true;
}

// Keeps the pages for preview and takePages. A page left open is not ended and gets no footer, yet
// pageCount counts it once pageOpen_ is false.
void Report::close() {
  open_ = false;
  pageOpen_ = false;
}

// Index 0 is the header, 1 the footer, and 2 upward are details_[index - 2] in definition order.
const ReportBand& Report::band(std::uint16_t index) const {
  return index == 0 ? header_ : index == 1 ? footer_ : details_[index - 2];
}

// Records the page's first Placed index, puts the cursor at the detail area's top, and lays the
// header first so that it is the page's first band.
void Report::startPage() {
  pageStarts_.push_back(static_cast<std::uint32_t>(placed_.size()));
  pageOpen_ = true;
  cursor_ = detailTop;
  if (hasHeader_) layBand(0, header_.x, header_.y);
}

// Stores the band index, its origin as float, and the offset where its field texts begin, then
// appends each Field's current text plus a zero byte. Values are captured now, so later changes to
// bound variables do not alter this band; Text and PageNumber texts come from the control at build
// time.
void Report::layBand(std::uint16_t index, double originX, double originY) {
  placed_.push_back(
      {static_cast<std::uint32_t>(texts_.size()), index, static_cast<float>(originX), static_cast<float>(originY)});
  for (const ReportControl& c : band(index).controls)
    if (c.kind == ReportControl::Kind::Field) {
      texts_ += reportFieldText(c.use);
      texts_ += '\0';
    }
}

// Reads field texts back in the same control order layBand wrote them, stepping past each text and
// its zero byte. For example, "12\0Bob\0" gives the first field "12" and the second "Bob". Item
// positions are the float band origin plus the control's offsets.
void Report::buildBand(const Placed& placed, int pageNumber, ReportPage& page) const {
  const char* text = texts_.data() + placed.texts;
  for (const ReportControl& c : band(placed.band).controls) {
    PageItem item;
    item.control = c.name;
    item.x = placed.x + c.x;
    item.y = placed.y + c.y;
    item.w = c.w;
    item.h = c.h;
    item.font = c.font;
    item.align = c.align;
    switch (c.kind) {
      case ReportControl::Kind::Line: item.kind = PageItem::Kind::Line; break;
      case ReportControl::Kind::Text: item.text = c.text; break;
      case ReportControl::Kind::Field:
        item.text = text;
        text += item.text.size() + 1;
        break;
      case ReportControl::Kind::PageNumber:
        // pageNumber is 1-based here.
        item.text = clip(format(Value(static_cast<std::int64_t>(pageNumber)), c.text));
        break;
    }
    page.items.push_back(std::move(item));
  }
}

// The page being filled has an entry in pageStarts_ but is not counted until endPages or close
// clears pageOpen_.
int Report::pageCount() const { return static_cast<int>(pageStarts_.size()) - (pageOpen_ ? 1 : 0); }

// An out-of-range index gives an empty page, and the page still being filled is accepted too. A
// page's entries run up to the next page's start or, for the last page, to the end of placed_.
ReportPage Report::page(int index) const {
  ReportPage out;
  if (index < 0 || index >= static_cast<int>(pageStarts_.size())) return out;
  std::size_t from = pageStarts_[index];
  std::size_t to = index + 1 < static_cast<int>(pageStarts_.size()) ? pageStarts_[index + 1] : placed_.size();
  for (std::size_t i = from; i < to; ++i) buildBand(placed_[i], index + 1, out);
  return out;
}

// The lambdas capture this, so the source works only while this report lives, and it sees pages
// added later.
PageSource Report::pages() const {
  return {jobName_, docWidth_, docHeight_, [this] { return pageCount(); }, [this](int i) { return page(i); }};
}

// Builds every ended page at once, costing memory in proportion to the whole report.
ReportDocument Report::document() const {
  ReportDocument doc{jobName_, docWidth_, docHeight_, {}};
  for (int i = 0; i < pageCount(); ++i) doc.pages.push_back(page(i));
  return doc;
}

int Report::print(const std::string& detail) {
  if (!open_) return -1;
  std::size_t found = details_.size();
  // When several detail bands match under foldEqual, the last one wins.
  for (std::size_t i = 0; i < details_.size(); ++i)
    if (foldEqual(details_[i].name, detail)) found = i;
  if (found == details_.size()) {
    unknownName("detail band", detail, "report " + jobName_);
    return -1;
  }
  const ReportBand& b = details_[found];
  // A 1e-9 slack keeps an exact fit on the page. For example, with top 21 and height 236, a cursor
  // of 249 and a band of 8 end at 257, which fits. On a fresh page, a band is laid even if it is
  // taller than the area.
  if (pageOpen_ && cursor_ + b.h > detailTop + detailHeight + 1e-9) endPages();
  if (!pageOpen_) startPage();
  // found + 2 skips the header and footer indices; the band goes at detailLeft and the cursor, and
  // the cursor then moves down by the band's height.
  layBand(static_cast<std::uint16_t>(found + 2), detailLeft, cursor_);
  cursor_ += b.h;
  return 0;
}

// Does nothing without an open page. The footer is laid at its own place, and the next print
// starts a new page.
void Report::endPages() {
  if (!pageOpen_) return;
  if (hasFooter_) layBand(1, footer_.x, footer_.y);
  pageOpen_ = false;
}

// Builds all pages and then frees them, leaving the report empty.
ReportDocument Report::takePages() {
  ReportDocument out = document();
  discardPages();
  return out;
}

// Swapping with empty containers releases their capacity, which clear() would keep.
void Report::discardPages() {
  std::vector<Placed>().swap(placed_);
  std::vector<std::uint32_t>().swap(pageStarts_);
  std::string().swap(texts_);
  pageOpen_ = false;
  // Thousands of pages leave the heap full of holes; hand them back to the system.
  releaseFreeMemory();
}

// Captures doc by reference, so the document must outlive the source; page(i) returns a copy of
// the page at i.
PageSource pagesOf(const ReportDocument& doc) {
  return {doc.name, doc.width, doc.height, [&doc] { return static_cast<int>(doc.pages.size()); },
          [&doc](int i) { return doc.pages[i]; }};
}

}  // namespace pf
