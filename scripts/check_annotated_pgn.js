// Loads the games `quorvel analyse` wrote with chess.js and compares each game's main
// line with the one chess.js reads from the file analysed. Run by hand, with chess.js
// installed outside the project (see check_annotated_pgn.sh):
//   node scripts/check_annotated_pgn.js ORIGINAL.pgn ANNOTATED.pgn
// Exits 1 when an annotated game does not load, or its main line is not the original's
// (or, for a game the engine could not read whole, the start of it).
'use strict';
const fs = require('fs');
const path = require('path');

function load_chess() {
  const places = [process.env.CHESSJS_DIR, process.cwd()].filter(Boolean);
  for (const place of places) {
    try {
      return require(require.resolve('chess.js', { paths: [place, path.join(place, 'node_modules')] })).Chess;
    } catch (error) {
      // the next place
    }
  }
  console.error('chess.js not found: set CHESSJS_DIR to a folder where `npm install chess.js@1.4.0` was run');
  process.exit(2);
}

// The games of a text: each ends with its termination marker (outside comments and
// variations), or where a line that begins with a tag follows its moves (a variation
// never closed ends there too, as quorvel reads it).
function split_games(text) {
  const games = [];
  let start = 0;
  let depth = 0;
  let in_moves = false;
  let at = 0;
  const end_game = (end) => {
    const game = text.slice(start, end);
    if (game.trim() !== '') games.push(game);
    start = end;
    in_moves = false;
  };
  while (at < text.length) {
    const c = text[at];
    const line_start = at === 0 || text[at - 1] === '\n';
    if (c === '{') {
      const close = text.indexOf('}', at);
      at = close < 0 ? text.length : close + 1;
      in_moves = true;
    } else if (c === ';' || (line_start && c === '%')) {
      const close = text.indexOf('\n', at);
      at = close < 0 ? text.length : close + 1;
    } else if (c === '[' && line_start && /^\[\s*[A-Za-z0-9_]+\s+"/.test(text.slice(at, at + 100))) {
      if (in_moves) end_game(at);
      depth = 0;
      const close = text.indexOf('\n', at);
      at = close < 0 ? text.length : close + 1;
    } else if (c === '(' || c === ')') {
      depth += c === '(' ? 1 : -1;
      at++;
    } else if (/\s/.test(c)) {
      at++;
    } else {
      const word = /^[^\s{}();]+/.exec(text.slice(at, at + 200))[0];
      at += word.length;
      in_moves = true;
      if (depth === 0 && /^(1-0|0-1|1\/2-1\/2|\*)$/.test(word)) end_game(at);
    }
  }
  end_game(text.length);
  return games;
}

function main_line(Chess, text) {
  const chess = new Chess();
  chess.loadPgn(text);
  return chess.history();
}

function main() {
  if (process.argv.length !== 4) {
    console.error('usage: node check_annotated_pgn.js ORIGINAL.pgn ANNOTATED.pgn');
    process.exit(2);
  }
  const Chess = load_chess();
  const originals = split_games(fs.readFileSync(process.argv[2], 'latin1'));
  const annotated = split_games(fs.readFileSync(process.argv[3], 'utf8'));
  let loaded = 0;
  let same = 0;
  let failed = 0;
  annotated.forEach((text, i) => {
    const name = `game ${i + 1}`;
    let moves;
    try {
      moves = main_line(Chess, text);
      loaded++;
    } catch (error) {
      failed++;
      console.log(`${name}: chess.js does not load the annotated game: ${error.message.slice(0, 160)}`);
      return;
    }
    const stopped = text.includes('could not read this game further');
    let original;
    try {
      original = main_line(Chess, originals[i] || '');
    } catch (error) {
      console.log(`${name}: loads, ${moves.length} plies (chess.js does not load the original: ` +
                  `${error.message.slice(0, 80)})`);
      return;
    }
    const prefix = original.slice(0, moves.length);
    const matches = stopped ? prefix.join(' ') === moves.join(' ') : original.join(' ') === moves.join(' ');
    if (matches) {
      same++;
      console.log(`${name}: loads, ${moves.length} plies, the original's main line${stopped ? ' up to where it stopped' : ''}`);
    } else {
      failed++;
      console.log(`${name}: loads, but its main line (${moves.length} plies) is not the original's (${original.length})`);
    }
  });
  console.log(`chess.js: ${loaded} of ${annotated.length} games load; ${same} match the original's main line; ` +
              `${failed} failed`);
  process.exit(failed > 0 ? 1 : 0);
}

main();
