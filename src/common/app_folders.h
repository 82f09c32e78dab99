#pragma once

#include <QString>

namespace brindle {

// Folder of the running program (where companions and sound files live), with a trailing "/".
QString programFolder();

// Per-user application data folder, with a trailing "/": $XDG_DATA_HOME, else
// $HOME/.local/share, else the program's folder.
QString appDataFolder();

// appDataFolder() + "Brindle2/Data/".
QString dataFolder();

// appDataFolder() + "Brindle2 Debug/".
QString debugFolder();

// $XDG_CONFIG_HOME, else $HOME/.config, else the program's folder; trailing "/".
QString configFolder();

// The user's home folder with a trailing "/", or the program's folder when unknown.
QString homeFolder();

} // namespace brindle
