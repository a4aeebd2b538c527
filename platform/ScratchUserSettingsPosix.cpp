/*
 * Does nothing; Area is defined because unique_ptr's destructor needs a complete type.
 */
#include "platform/ScratchUserSettings.h"

struct ScratchUserSettings::Area {};

ScratchUserSettings::ScratchUserSettings() = default;
ScratchUserSettings::~ScratchUserSettings() = default;
