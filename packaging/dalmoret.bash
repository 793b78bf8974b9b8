# SPDX-License-Identifier: MIT
# bash completion for dalmoret: the options of the mode already chosen on the
# command line, directories after --pictures and --shots, files after
# --keys-file, and the values of --graphics= and --scaling=.

_dalmoret() {
  local cur prev words cword split
  _init_completion -s || return

  case "$prev" in
    --pictures | --shots)
      _filedir -d
      return
      ;;
    --keys-file)
      _filedir
      return
      ;;
    --keys | --jobs)
      return
      ;;
    --hz)
      mapfile -t COMPREPLY < <(compgen -W '50 60' -- "$cur")
      return
      ;;
    --graphics)
      mapfile -t COMPREPLY < <(compgen -W 'auto kitty sixel iterm blocks' -- "$cur")
      return
      ;;
    --scaling)
      mapfile -t COMPREPLY < <(compgen -W 'sharp nearest square' -- "$cur")
      return
      ;;
  esac
  $split && return

  local mode="" word
  for word in "${words[@]:1:cword-1}"; do
    case "$word" in
      --calc | --headless | --window | --terminal | --sheet-html) mode="$word" ;;
    esac
  done

  local options
  case "$mode" in
    --calc) options='--json --csv --decimal-comma --all --sheet --hz --jobs --help' ;;
    --sheet-html) options='--hz --help' ;;
    --headless) options='--keys --keys-file --shots --pictures --help' ;;
    --window) options='--fullscreen --scaling= --pictures' ;;
    --terminal) options='--graphics= --pictures' ;;
    *) options='--window --terminal --headless --calc --sheet-html --fullscreen --scaling= --graphics=
                --pictures --help --version' ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  # An option whose value follows "=" goes on without a blank.
  if [[ ${COMPREPLY-} == *= ]]; then compopt -o nospace; fi
}
complete -F _dalmoret dalmoret
