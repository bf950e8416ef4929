// State dump: the in-game options, the request board, the shop, the chip trader and the item
// tuner.
#include "subscenes/subscenes.h"
#include "host/state_dump_parts.h"
#include "resources/messages.h"
#include "resources/scene_state.h"

namespace vyr {

// Writes the state of the options, the request board, the shop, the chip trader and the item
// tuner, whether or not one of them is open.
void DumpSubScenes(nlohmann::json& j) {
  // DumpTitle writes this key from the same field, so the order of the two calls does not change
  // the result.
  j["OptionsOpen"] = Scene.OptionsOpen;
  j["OptionsCursor"] = Options.OptionsCursor;
  j["OptionsDialog"] = Options.OptionsDialog;
  j["OptionsDialogStep"] = Options.OptionsDialogStep;
  j["BoardPhase"] = Messages.BoardPhase;
  j["BoardCursor"] = Board.List.Cursor;
  j["ShopSubState"] = Shop.SubState;
  j["ShopCursor"] = Shop.List.Cursor;
  nlohmann::json goods = nlohmann::json::array();
  // Visible holds indices into Goods, and the dump follows its order: with 3 and 0 in it, goods 3
  // comes first.
  for (int32_t index : Shop.Visible) {
    const ShopGoods& g = Shop.Goods[size_t(index)];
    goods.push_back({{"Kind", g.Kind}, {"Value", g.Value}, {"Price", g.Price}, {"Stock", g.Stock}});
  }
  j["ShopGoods"] = goods;
  j["TraderState"] = Trader.TraderState;
  j["TraderInserted"] = Trader.Inserted;
  j["TunerCursor"] = Tuner.List.Cursor;
  j["TunerVariant"] = Tuner.TunerVariant;
}

}  // namespace vyr
