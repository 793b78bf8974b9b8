# SPDX-License-Identifier: MIT
# bash completion for dalmoret: the options of the mode already chosen on the
# command line, directories after --pictures and --shots, files after
# --keys-file, and the values of --graphics=, --scaling= and the design's
# named choices.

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
    --keys | --jobs | --primary | --secondary | --flux | --current-density | --ambient)
      return
      ;;
    --insulation)
      mapfile -t COMPREPLY < <(compgen -W 'splitBobbin margins' -- "$cur")
      return
      ;;
    --material-group)
      mapfile -t COMPREPLY < <(compgen -W 'I II IIIa IIIb' -- "$cur")
      return
      ;;
    --class)
      mapfile -t COMPREPLY < <(compgen -W 'A E B F H' -- "$cur")
      return
      ;;
    --lamination)
      mapfile -t COMPREPLY < <(compgen -W 'auto' -- "$cur")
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
      --calc | --design | --headless | --window | --terminal | --sheet-html) mode="$word" ;;
    esac
  done

  local options
  case "$mode" in
    --calc) options='--json --csv --decimal-comma --all --sheet --hz --jobs --help' ;;
    --design) options='--primary --dual-primary --hz --secondary --flux --current-density
                --insulation --material-group --class --ambient --lamination --json --html' ;;
    --sheet-html) options='--hz --help' ;;
    --headless) options='--keys --keys-file --shots --pictures --help' ;;
    --window) options='--fullscreen --scaling= --pictures' ;;
    --terminal) options='--graphics= --pictures' ;;
    *) options='--window --terminal --headless --calc --design --sheet-html --fullscreen --scaling= --graphics=
                --pictures --help --version' ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  # An option whose value follows "=" goes on without a blank.
  if [[ ${COMPREPLY-} == *= ]]; then compopt -o nospace; fi
}
complete -F _dalmoret dalmoret
