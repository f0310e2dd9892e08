#!/usr/bin/env bash
# Checks the rules of the tree; run by the test suite. Usage: check-tree.sh [ROOT]
#
# - Subsystems build on each other in one direction: a folder never includes a later one.
#   fwk < db < lang < gui < gui/comp < game < app < menu < screen < layouts < program; drv, sas
#   and jackpot come after game (their order with app, screen and layouts is set when they
#   arrive); sas comes before drv. program holds the station program's main, which puts the folders together. gui does
#   not include lang (gui/comp does).
# - Inside fwk: platform < base < util, core, credentials < app < locks (folders on one level
#   do not include each other).
# - Inside game: the files of game/ itself < bets < master < devices < meters < credit < client <
#   keys < automaton. A lower room that needs a higher one owns the interface the higher one
#   implements (credit/ILedgerGame.h, meters/ICounterContext.h, bets/IBetsGame.h).
# - Tests follow the same subsystem order, and a test folder includes only its own files, the
#   source tree and the shared helpers under tests/support/ ("support/<subsystem>/<file>.h"),
#   never another test folder, neither by path nor through an include directory.
# - SDL headers are included in one form, <SDL.h>, <SDL_image.h>, ... (the include directory
#   comes from pkg-config), never <SDL2/...>.
# - A header defines no string constant per including unit ("static const std::string" at
#   namespace scope): one inline constant serves the whole program.
# - The station draws, presents and makes, changes or frees textures only through the canvas
#   (fwk/platform/TCanvas): a frame is compared with the one on screen by what it draws and by
#   the versions of its textures, which a call straight to SDL would leave unknown.
# - A test binary whose sources start a whole program (the station program through
#   LaunchStationProgram, the run command "/scripts/run.sh") carries a label that says the cores it
#   takes (STATION_TEST_LABEL_CORES in cmake/StationHelpers.cmake), so ctest does not start more
#   of them at once than the machine carries.
# Prints one line per broken rule and exits 1 when there is any.
set -uo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
src="$root/src/terminal"
tests="$root/tests"

order=(fwk db lang gui gui/comp game app menu screen layouts program)
late=(drv sas jackpot)
fwk_level_platform=0 fwk_level_base=1 fwk_level_util=2 fwk_level_core=2 fwk_level_credentials=2
fwk_level_app=3 fwk_level_locks=4
game_level_=0 game_level_bets=1 game_level_master=2 game_level_devices=3 game_level_meters=4
game_level_credit=5 game_level_client=6 game_level_keys=7 game_level_automaton=8

problems=0
report() { echo "$1"; problems=$((problems + 1)); }

# The subsystem a path below src/terminal (or below tests/, tests/support/) belongs to.
# Answers in REPLY (no subshell: the check runs it for every include of the tree).
subsystem_of() {
  case "$1" in
    gui/comp/*) REPLY=gui/comp ;;
    */*) REPLY="${1%%/*}" ;;
    *) REPLY="" ;;
  esac
}

# 0-based position in the order, "late" for the folders after game, "" when unknown.
# Answers in REPLY.
rank_of() {
  local i
  for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { REPLY="$i"; return; }; done
  for i in "${late[@]}"; do [ "$i" = "$1" ] && { REPLY=late; return; }; done
  REPLY=""
}

game_rank=5

# Subsystem rule for one include: who (the including file, for messages), from and to subsystems.
check_subsystems() {
  local who="$1" from="$2" to="$3" inc="$4" rf rt
  [ -z "$from" ] || [ -z "$to" ] || [ "$from" = "$to" ] && return
  rank_of "$from"; rf="$REPLY"; rank_of "$to"; rt="$REPLY"
  if [ -z "$rf" ]; then report "$who: folder '$from' is not in the include order (scripts/check-tree.sh)"; return; fi
  if [ -z "$rt" ]; then report "$who: includes $inc from folder '$to', which is not in the include order"; return; fi
  if [ "$from" = gui ] && [ "$to" = lang ]; then report "$who: gui includes $inc (only gui/comp may use lang)"; return; fi
  if [ "$rf" = late ]; then
    # sas comes before drv: the SAS engine reaches devices through the game folder's interfaces.
    [ "$from" = sas ] && [ "$to" = drv ] && report "$who: sas includes $inc from the later folder drv"
    return
  fi
  if [ "$rt" = late ]; then
    [ "$rf" -le "$game_rank" ] && report "$who: $from includes $inc from the later folder $to"
    return
  fi
  [ "$rt" -gt "$rf" ] && report "$who: $from includes $inc from the later folder $to"
}

# Framework rule: the fwk sub-folder of a path below src/terminal/fwk.
check_fwk() {
  local who="$1" from="$2" to="$3" inc="$4" lf lt
  [ "$from" = "$to" ] && return
  lf="fwk_level_$from"; lt="fwk_level_$to"
  if [ -z "${!lf:-}" ]; then report "$who: fwk/$from is not in the framework order (scripts/check-tree.sh)"; return; fi
  if [ -z "${!lt:-}" ]; then report "$who: includes $inc from fwk/$to, which is not in the framework order"; return; fi
  [ "${!lt}" -ge "${!lf}" ] && report "$who: fwk/$from includes $inc from fwk/$to (not below it)"
}

# Game rule: the game sub-folders of two paths below src/terminal/game ("" for game/ itself).
check_game() {
  local who="$1" from="$2" to="$3" inc="$4" lf lt
  [ "$from" = "$to" ] && return
  lf="game_level_$from"; lt="game_level_$to"
  if [ -z "${!lf:-}" ]; then report "$who: game/$from is not in the game order (scripts/check-tree.sh)"; return; fi
  if [ -z "${!lt:-}" ]; then report "$who: includes $inc from game/$to, which is not in the game order"; return; fi
  [ "${!lt}" -gt "${!lf}" ] && report "$who: game/${from:-.} includes $inc from the later game/$to"
}

# The game sub-folder of a path below game/ ("" for a file of game/ itself).
game_room() { case "$1" in */*) REPLY="${1%%/*}" ;; *) REPLY="" ;; esac; }  # answers in REPLY

# Every quoted include of a tree as "file<TAB>include" lines, read by one grep (a process per file
# costs minutes on a busy machine).
all_includes() {
  grep -rHoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$1" \
    | sed -E 's/^([^:]+):.*"([^"]+)"$/\1\t\2/' | LC_ALL=C sort -t$'\t' -k1,1 -s
}

# Sources.
while IFS=$'\t' read -r f inc; do
  rel="${f#"$src"/}"
  subsystem_of "$rel"; from="$REPLY"
  {
    [ -n "$inc" ] || continue
    [ -e "$src/$inc" ] || continue            # a file beside it or a third-party header
    subsystem_of "$inc"; to="$REPLY"
    check_subsystems "src/terminal/$rel" "$from" "$to" "$inc"
    if [ "$from" = fwk ] && [ "$to" = fwk ]; then
      a="${rel#fwk/}"; b="${inc#fwk/}"
      check_fwk "src/terminal/$rel" "${a%%/*}" "${b%%/*}" "$inc"
    fi
    if [ "$from" = game ] && [ "$to" = game ]; then
      game_room "${rel#game/}"; ga="$REPLY"; game_room "${inc#game/}"
      check_game "src/terminal/$rel" "$ga" "$REPLY" "$inc"
    fi
  }
done < <(all_includes "$src")

# One SDL include form.
while IFS= read -r hit; do
  report "${hit#"$root"/}: include SDL headers as <SDL.h>, <SDL_image.h>, ..., not <SDL2/...>"
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*<SDL2/' "$src" "$tests" "$root/tools" 2>/dev/null | cut -d: -f1,2)

# String constants in headers.
while IFS= read -r hit; do
  report "${hit#"$root"/}: a string constant per including unit; make it an inline constant"
done < <(grep -rnE --include='*.h' '^static[[:space:]]+(const[[:space:]]+)?std::string[[:space:]]' "$src" "$tests" 2>/dev/null | cut -d: -f1,2)

# Drawing through the canvas only.
while IFS= read -r hit; do
  report "${hit#"$root"/}: draws or makes textures past the canvas; use wsfwk_sdl2::TCanvas"
done < <(grep -rnE --include='*.h' --include='*.cpp' \
  '\b(SDL_RenderCopy|SDL_RenderCopyEx|SDL_RenderCopyF|SDL_RenderCopyExF|SDL_RenderFillRects?F?|SDL_RenderDrawLines?F?|SDL_RenderDrawPoints?F?|SDL_RenderDrawRects?F?|SDL_RenderGeometry|SDL_RenderClear|SDL_RenderPresent|SDL_SetRenderTarget|SDL_CreateTexture|SDL_CreateTextureFromSurface|SDL_DestroyTexture|SDL_UpdateTexture|SDL_LockTexture|SDL_DestroyRenderer|IMG_LoadTexture)[[:space:]]*\(' \
  "$src" 2>/dev/null | grep -v "^$src/fwk/platform/TCanvas.cpp:" | cut -d: -f1,2)

# Tests.
if [ -d "$tests" ]; then
  while IFS=$'\t' read -r f inc; do
    rel="${f#"$tests"/}"
    dir="${f%/*}"
    case "$rel" in
      support/*) subsystem_of "${rel#support/}"; from="$REPLY" ;;
      *) subsystem_of "$rel"; from="$REPLY" ;;
    esac
    rank_of "$from"; [ -n "$REPLY" ] || from=""    # a test group of the tree itself, not of a subsystem
    for _once in 1; do
      [ -n "$inc" ] || continue
      case "$inc" in
        *..*) report "tests/$rel: includes $inc by a relative path out of its folder"; continue ;;
      esac
      if [ -e "$dir/$inc" ]; then continue; fi
      case "$inc" in
        support/*)
          if [ -e "$tests/$inc" ]; then
            subsystem_of "${inc#support/}"
            check_subsystems "tests/$rel" "$from" "$REPLY" "$inc"
          else
            report "tests/$rel: includes $inc, which tests/support does not have"
          fi
          continue ;;
      esac
      if [ -e "$src/$inc" ]; then
        subsystem_of "$inc"
        check_subsystems "tests/$rel" "$from" "$REPLY" "$inc"
        continue
      fi
      if [ -e "$tests/$inc" ]; then
        report "tests/$rel: reaches into the test folder of $inc (move it to tests/support/)"
        continue
      fi
      # Found through an include directory: any other test folder that has this file.
      other="$(find "$tests" -path "$tests/support" -prune -o -type f -name "$(basename "$inc")" -print -quit)"
      if [ -n "$other" ]; then
        report "tests/$rel: includes $inc from another test folder (${other#"$root"/}; move it to tests/support/)"
      fi
    done
  done < <(all_includes "$tests")

  # Include directories that open one test folder to another.
  while IFS= read -r -d '' f; do
    rel="${f#"$tests"/}"
    while IFS= read -r line; do
      report "tests/$rel: adds another test folder to the include path: $line"
    done < <(grep -E 'include_directories' "$f" | grep -E '/tests/[^ )]|CMAKE_CURRENT_SOURCE_DIR}/\.\.' | sed -E 's/^[[:space:]]+//')
  done < <(find "$tests" -path "$tests/support" -prune -o -name CMakeLists.txt -print0 | sort -z)
fi

# Whole-program tests weigh what they take: one grep finds the sources that start a program, and
# only their folders' station_test(...) calls are read.
helpers="$root/cmake/StationHelpers.cmake"
if [ -d "$tests" ] && [ -f "$helpers" ]; then
  weighed="$(sed -nE 's/^set\(STATION_TEST_LABEL_CORES (.*)\)/\1/p' "$helpers" | tr ' ' '\n' | cut -d= -f1 | paste -sd' ')"
  while IFS= read -r source; do
    grep -vE '^[[:space:]]*//' "$source" | grep -qE 'LaunchStationProgram\(|"/scripts/run\.sh"' || continue
    dir="${source%/*}"
    [ -f "$dir/CMakeLists.txt" ] || continue
    # The station_test(...) calls of the folder whose sources name this file: name and labels.
    while IFS=$'\t' read -r name labels; do
      found=""
      for label in $labels; do
        case " $weighed " in *" $label "*) found=1 ;; esac
      done
      [ -n "$found" ] ||
        report "${dir#"$root"/}/CMakeLists.txt: $name starts a whole program (${source##*/}) and carries none of the labels that weigh one ($weighed)"
    done < <(tr '\n' ' ' <"$dir/CMakeLists.txt" | awk -v file="${source##*/}" '{
      text = $0
      while ((at = index(text, "station_test(")) > 0) {
        text = substr(text, at + 13)
        depth = 1; body = ""
        for (i = 1; i <= length(text) && depth > 0; i++) {
          c = substr(text, i, 1)
          if (c == "(") depth++
          if (c == ")") depth--
          if (depth > 0) body = body c
        }
        n = split(body, word, /[ \t]+/)
        name = ""; section = ""; named = 0; labels = ""
        for (w = 1; w <= n; w++) {
          if (word[w] == "") continue
          if (name == "") { name = word[w]; continue }
          if (word[w] ~ /^(SOURCES|LIBS|LABELS|ENV|NO_UNITY|COST|SPLIT)$/) { section = word[w]; continue }
          if (section == "SOURCES" && word[w] == file) named = 1
          if (section == "LABELS") labels = labels " " word[w]
        }
        if (named) printf "%s\t%s\n", name, labels
      }
    }')
  done < <(grep -rlE --include='*.cpp' 'LaunchStationProgram\(|"/scripts/run\.sh"' "$tests" | grep -v "^$tests/support/")
fi

if [ "$problems" -gt 0 ]; then
  echo "check-tree: $problems rule(s) broken"
  exit 1
fi
echo "check-tree: rules kept"
