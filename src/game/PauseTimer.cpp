/*
 * Switches the global time scale; one Play undoes repeated Pauses.
 */
#include "game/PauseTimer.h"

#include "engine/core/Time.h"

void PauseTimer::Pause() { engine::Time::SetTimeScale(0); }
void PauseTimer::Play() { engine::Time::SetTimeScale(1); }
