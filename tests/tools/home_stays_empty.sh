#!/usr/bin/env bash
# The empty home every test runs in (HOME and the XDG folders point into it):
#   home_stays_empty.sh prepare DIR [RUNTIME]   makes DIR a fresh empty folder (before the first
#                                     test), and RUNTIME a private one for XDG_RUNTIME_DIR
#   home_stays_empty.sh check DIR     fails, naming what it finds, unless DIR is still empty
# A test that finds the player's data folder or cache through HOME or XDG_* writes here, so
# this check catches it.
set -u
mode=$1 dir=$2
case $mode in
  prepare)
    rm -rf "$dir" && mkdir -p "$dir" || exit 1
    if [ -n "${3:-}" ]; then rm -rf "$3" && mkdir -p -m 0700 "$3"; fi ;;
  check)
    [ -d "$dir" ] || { echo "the empty home $dir is gone" >&2; exit 1; }
    left=$(find "$dir" -mindepth 1 | sed "s|^$dir/||" | head -20)
    if [ -n "$left" ]; then
      echo "tests wrote into the home they were given (HOME, XDG_*), where a player's saves and caches live:" >&2
      echo "$left" >&2
      exit 1
    fi ;;
  *) echo "usage: home_stays_empty.sh prepare|check DIR" >&2; exit 2 ;;
esac
