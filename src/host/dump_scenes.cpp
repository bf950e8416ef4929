// State dump: scene control, the event script, the messages and the message window.
#include "scripts/message_window.h"
#include "scripts/scripts.h"
#include "host/state_dump_parts.h"
#include "resources/messages.h"
#include "resources/scene_state.h"

namespace vyr {

// Writes which mode the game is in, where the event script stands and what the message window
// shows. Three shared states feed it: the scene, the script machine and the messages with their
// window.
void DumpScenes(nlohmann::json& j) {
  j["GameMode"] = Scene.GameMode;
  j["ReturnMode"] = Scene.ReturnMode;
  j["DialogueState"] = Scene.DialogueState;
  j["ChoiceMode"] = Scene.ChoiceMode;
  j["SceneRequest"] = Scene.SceneRequest;
  j["Script"] = {{"number", ScriptMachine.ScriptNumber},
                 {"bank", ScriptMachine.ScriptBank},
                 {"pc", ScriptMachine.ProgramCounter},
                 {"running", ScriptMachine.RunningFlag}};
  // Most values come from the window, but RevealCount belongs to the messages, so this object
  // joins the two sides of the text display.
  j["MessageWindow"] = {
      {"lines", MessageLinesUtf8()},         {"RevealCount", Messages.RevealCount},
      {"shown", MessageWindow.ShownBytes},   {"complete", MessageWindow.Complete},
      {"cursor", MessageWindow.CursorShown}, {"arrow", MessageWindow.ArrowShown},
      {"portrait", MessageWindow.Portrait}};
  // The same lines as in MessageWindow, repeated under a top-level key for readers that look
  // there.
  j["MessageLines"] = MessageLinesUtf8();
  j["LastMessageNumber"] = Messages.LastMessageNumber;
  j["LastMessageSource"] = Messages.LastMessageSource;
}

}  // namespace vyr
