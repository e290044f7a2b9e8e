# Sourced by the scenario runners: the game's sound cache (and anything else kept under
# XDG_CACHE_HOME) goes to a temporary folder of this run's own, removed when it ends, never to
# the player's ~/.cache. Runs `cleanup_more` too when the runner defines it.
XDG_CACHE_HOME=$(mktemp -d)
export XDG_CACHE_HOME
trap 'rm -rf "$XDG_CACHE_HOME"; declare -F cleanup_more >/dev/null && cleanup_more' EXIT
