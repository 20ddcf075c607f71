/*
 * Holds the process-wide pointer to the installed advert service, without owning it.
 */
#include "engine/platform/AdvertService.h"

namespace engine {
namespace {
AdvertService* current = nullptr;
}  // namespace

AdvertService* AdvertService::Current() { return current; }
void AdvertService::SetCurrent(AdvertService* service) { current = service; }

}  // namespace engine
