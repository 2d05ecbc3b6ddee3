// Mapping of mounted volumes to drive entries (to come).
#pragma once
