/*
 * Reads and updates the tally of forged swords and paints it on the collection page. The query
 * functions keep no state of their own: they go to the stored settings on each call, so a card
 * shows what is stored when it is refreshed. New swords go through a gathered write, which lets
 * the caller save the tally together with its other values.
 */
#include "game/forge/sword_collection.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/graphic.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/fx/palette.hpp"

namespace collection {

int gradeIndex(std::string_view grade) {
  for (size_t i = 0; i < kGrades.size(); ++i)
    if (kGrades[i] == grade) return int(i);
  // Doubles as the validity test in `addTo`; the match is exact, so "rare" gives -1 while "Rare"
  // gives 2.
  return -1;
}

int count(int mould, std::string_view grade) { return _PlayerPrefs::GetForged(mould, grade); }
int bestPrice(int mould, std::string_view grade) { return _PlayerPrefs::GetBestPrice(mould, grade); }
bool isNew(int mould, std::string_view grade) { return count(mould, grade) <= 0; }

int found() {
  // Counts kinds, not swords: three Common swords of mould 1 add 1.
  int n = 0;
  for (int m = 1; m <= kMoulds; ++m)
    for (std::string_view g : kGrades) n += count(m, g) > 0 ? 1 : 0;
  return n;
}

int bestGrade(int mould) {
  // Goes from the highest grade down, so the first hit is the answer: with Common and Rare stored
  // it returns 2.
  for (int g = int(kGrades.size()) - 1; g >= 0; --g)
    if (count(mould, kGrades[size_t(g)]) > 0) return g;
  return -1;
}

bool addTo(_PlayerPrefs::Together& write, int mould, std::string_view grade, int32_t price) {
  if (mould < 1 || mould > kMoulds || gradeIndex(grade) < 0) {
    ef::log::warn("COLLECTION", "a sword of mould ", mould, " grade '", grade, "' is no sword of the collection");
    return false;
  }
  // Read through the write: two swords of one kind in one write count as two.
  int32_t n = write.GetForged(mould, grade);
  // The count stops at the largest int32 value, as one more would overflow.
  if (n < std::numeric_limits<int32_t>::max()) ++n;
  // A cheaper sword raises the count but not the price: best 120 and a new 90 keep 120.
  write.Forged(mould, grade, n).BestPrice(mould, grade, std::max(write.GetBestPrice(mould, grade), price));
  return true;
}

}  // namespace collection

// ---------------------------------------------------------------- the page

namespace {
constexpr ef::Color kUnfoundBack{0.13f, 0.1f, 0.08f, 1};
constexpr ef::Color kUnfoundLine{0.36f, 0.3f, 0.26f, 1};
constexpr ef::Color kFoundBack{0.22f, 0.15f, 0.1f, 1};

void setText(const ef::Ref<ef::Text>& t, const std::string& s) {
  if (t) t->text = s;
}
void setShown(const ef::Ref<ef::Text>& t, bool on) {
  if (t && t->gameObject().switchedOn() != on) t->gameObject().setActive(on);
}
}  // namespace

void CollectionCard::refresh() {
  int n = collection::count(mould, grade);
  found_ = n > 0;
  const char* sword = SwordDescription::swordName(mould);
  setText(name, sword ? sword : "?");
  // Drawn before the tints below, so that their colours are the ones that stay.
  picture.show(mould, grade, 215);
  ef::Color gc = game::gradeColor(grade);
  if (found_) {
    // Found: the blade in the grade's colour, and the card's rim.
    for (auto* img : {picture.bladeImg.get(), picture.pointImg.get()})
      if (img) img->color = gc;
    // Both branches set back, rim and name, so a card can change state either way on a later
    // refresh.
    if (back) back->color = kFoundBack;
    if (border) border->color = gc;
    if (name) name->color = game::Palette::cream;
    setText(gradeText, grade);
    if (gradeText) gradeText->color = gc;
    setText(countText, "x" + std::to_string(n));
    setText(priceText, std::to_string(collection::bestPrice(mould, grade)));
  } else {
    // Not yet: a dark outline of the sword with the mould's name, nothing more given away.
    for (auto* img : {picture.bladeImg.get(), picture.pointImg.get(), picture.guardImg.get(), picture.gripImg.get(),
                      picture.pommelImg.get(), picture.gemImg.get()})
      if (img) img->color = kUnfoundLine;
    if (back) back->color = kUnfoundBack;
    if (border) border->color = kUnfoundLine;
    if (name) name->color = game::Palette::sand;
  }
  // An unfound card does not rewrite these three labels, so they are hidden along with whatever
  // text they hold.
  setShown(gradeText, found_);
  setShown(countText, found_);
  setShown(priceText, found_);
}

void CollectionPage::onEnable() {
  for (auto& c : cards)
    if (c) c->refresh();
  // Read afresh from the settings, not summed from the cards, so an empty card reference does not
  // lower the total.
  if (count) count->text = std::to_string(collection::found()) + "/" + std::to_string(collection::kSwords);
}

const ef::FieldTable* CollectionCard::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<CollectionCard>()
                                          .add("mould", &CollectionCard::mould)
                                          .add("grade", &CollectionCard::grade)
                                          .add("found", &CollectionCard::found_);
  return &table;
}
