// How a message to the user is shown: news in the text colour, a failure in the danger colour.
// A message carries it from where it is made, so nothing tells messages apart by their words.
#pragma once

namespace octopad::app {

enum class MessageSeverity { Info, Error };

} // namespace octopad::app
