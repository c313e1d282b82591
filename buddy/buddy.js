// Lumetto's script object, window.lb: the application tells the mascot what the assistant is doing,
// passing moods, the backdrop, the assistant's feelings, arrived messages and where the pointer is.
// Every function takes whatever it is given and never throws; what it does not understand it ignores.
(function () {
  'use strict';

  var root = document.getElementById('lumetto');
  var pupille = document.getElementById('pupille');

  var ATTIVITA = ['idle', 'pensa', 'ripianifica', 'scrive', 'ascolta', 'registra', 'cerca'];
  var UMORI = ['happy', 'sleepy', 'deluso'];
  var SFONDI = ['sky', 'sky-notte', 'deep', 'deep-notte'];
  // Body poses an arrived message may name, in Italian or English.
  var POSE = {
    salta: 'salta', jump: 'salta', hop: 'salta',
    annuisce: 'annuisce', nod: 'annuisce',
    inclina: 'inclina', tilt: 'inclina',
    scuote: 'scuote', shake: 'scuote',
    balla: 'balla', dance: 'balla',
    gira: 'gira', spin: 'gira',
    saluta: 'saluta', wave: 'saluta'
  };
  // Each kind of message: the little sign that pops up and the pose used when the message names none.
  var REAZIONI = {
    question: { segno: 'question', posa: 'inclina' },
    voice: { segno: 'voice', posa: 'balla' },
    file: { segno: 'file', posa: 'salta' }
  };
  var REAZIONE_ALTRA = { segno: 'altro', posa: 'annuisce' };
  var DURATA_REAZIONE = 1300;
  // Feelings the mascot shows, by the names the assistant may use (accents and case do not matter).
  var SENTIMENTI = {
    gioia: 'gioia', joy: 'gioia', felicita: 'gioia', happiness: 'gioia', happy: 'gioia', allegria: 'gioia',
    calma: 'calma', calm: 'calma', serenita: 'calma', serenity: 'calma', pace: 'calma',
    curiosita: 'curiosita', curiosity: 'curiosita', curious: 'curiosita', interesse: 'curiosita', interest: 'curiosita',
    sorpresa: 'sorpresa', surprise: 'sorpresa', stupore: 'sorpresa', wonder: 'sorpresa',
    tristezza: 'tristezza', sadness: 'tristezza', sad: 'tristezza', malinconia: 'tristezza',
    entusiasmo: 'entusiasmo', excitement: 'entusiasmo', enthusiasm: 'entusiasmo', energia: 'entusiasmo', energy: 'entusiasmo'
  };
  var NOMI_SENTIMENTI = ['gioia', 'calma', 'curiosita', 'sorpresa', 'tristezza', 'entusiasmo'];

  // The ambient motion (the halo's pulse, the breathing, the flame's flicker; CSS animations by these
  // names) and how often it moves while nothing else does: each step is a frame of the whole window. At
  // rest it is stepped for a while after the last thing that happened (a call, the pointer moving) and
  // then holds still, blinking less often, so that a window left alone draws almost nothing.
  var AMBIENTE = ['alone', 'respiro', 'fiamma'];
  var PASSO_A_RIPOSO = 500;
  var FERMO_DOPO = 10000;

  var attivita = 'idle';
  var umore = null;
  var timerUmore = 0;
  var timerReazione = 0;
  var reagisce = false;
  var timerPasso = 0;
  var timerBattito = 0;
  var origine = performance.now(); // time 0 of the ambient motion
  var ultimoEvento = performance.now(); // the last call or pointer move

  function mostra() {
    root.setAttribute('data-look', umore || attivita);
    ritmo();
  }

  function aRiposo() {
    return umore === null && (attivita === 'idle' || attivita === 'neutro') && !reagisce;
  }

  function ambientali() {
    return document.getAnimations().filter(function (a) { return AMBIENTE.indexOf(a.animationName) >= 0; });
  }

  // Sets the pace of the ambient motion: at rest it is paused and stepped a few times a second; while the
  // mascot is busy it runs smoothly with the rest; while the page is hidden it stops, as does blinking.
  function ritmo() {
    ultimoEvento = performance.now();
    clearTimeout(timerPasso);
    timerPasso = 0;
    var animazioni = ambientali();
    if (document.hidden || aRiposo()) {
      animazioni.forEach(function (a) { a.pause(); });
      if (!document.hidden) passo();
    } else {
      animazioni.forEach(function (a) {
        a.currentTime = performance.now() - origine;
        a.play();
      });
    }
  }

  function passo() {
    var adesso = performance.now();
    ambientali().forEach(function (a) { a.currentTime = adesso - origine; });
    timerPasso = adesso - ultimoEvento < FERMO_DOPO ? setTimeout(passo, PASSO_A_RIPOSO) : 0;
  }

  // Whether the mascot holds still: at rest, shown, and left alone for a while.
  function fermo() {
    return !document.hidden && aRiposo() && timerPasso === 0;
  }

  // Something happened that changes nothing else: a mascot holding still breathes again.
  function sveglia() {
    var eraFermo = fermo();
    ultimoEvento = performance.now();
    if (!eraFermo) return;
    passo();
    prossimoBattito();
  }

  // Sets an attribute that starts a CSS animation, restarting it when it is already running.
  function riavvia(nome, valore) {
    root.removeAttribute(nome);
    root.getBoundingClientRect(); // makes the removal take effect before the attribute returns
    root.setAttribute(nome, valore);
  }

  function chiave(testo) {
    return String(testo).toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '').trim();
  }

  // A feeling's strength from 0 to 1, read loosely: numbers, numeric texts and booleans.
  function forza(valore) {
    if (typeof valore === 'boolean') return valore ? 1 : 0;
    if (typeof valore === 'string' && valore.trim() !== '') valore = Number(valore);
    if (typeof valore !== 'number' || !isFinite(valore)) return null;
    return Math.max(0, Math.min(1, valore));
  }

  function numero(valore) {
    var n = typeof valore === 'number' ? valore : typeof valore === 'string' && valore.trim() !== '' ? Number(valore) : NaN;
    return isFinite(n) ? n : null;
  }

  function sicuro(fn) {
    return function () {
      try {
        fn.apply(null, arguments);
      } catch (e) {
        // A call the page cannot follow changes nothing; the console keeps the fault for whoever looks.
        console.error('lb: ' + e);
      }
    };
  }

  // ---- blinking, at uneven intervals, now and then twice ----
  function sbatti() {
    root.classList.add('blink');
    setTimeout(function () { root.classList.remove('blink'); }, 140);
  }
  function prossimoBattito() {
    clearTimeout(timerBattito);
    if (document.hidden) return;
    timerBattito = setTimeout(function () {
      sbatti();
      if (Math.random() < 0.2) setTimeout(sbatti, 300);
      prossimoBattito();
    }, (2600 + Math.random() * 3800) * (fermo() ? 3 : 1));
  }
  prossimoBattito();

  document.addEventListener('visibilitychange', function () {
    ritmo();
    prossimoBattito();
  });

  var lb = {
    // What the assistant is doing: "idle", "pensa", "ripianifica", "scrive", "ascolta", "registra",
    // "cerca"; any other word shows a neutral look.
    stato: sicuro(function (parola) {
      attivita = typeof parola === 'string' && ATTIVITA.indexOf(parola) >= 0 ? parola : 'neutro';
      mostra();
    }),

    // A passing mood ("happy", "sleepy", "deluso") for the given milliseconds, then back to the activity.
    mood: sicuro(function (nome, ms) {
      if (typeof nome !== 'string' || UMORI.indexOf(nome) < 0) return;
      var durata = numero(ms);
      durata = durata === null ? 1500 : Math.max(0, Math.min(durata, 600000));
      clearTimeout(timerUmore);
      umore = nome;
      mostra();
      timerUmore = setTimeout(function () {
        umore = null;
        mostra();
      }, durata);
    }),

    // The window's backdrop: "sky" or "deep", either possibly followed by "-notte".
    sfondo: sicuro(function (nome) {
      if (typeof nome === 'string' && SFONDI.indexOf(nome) >= 0) root.setAttribute('data-sfondo', nome);
    }),

    // The assistant's feelings: an object of names to strengths, or an array of names (or of
    // [name, strength] pairs, or of {name, value} objects). Unknown names are ignored.
    feel: sicuro(function (sentimenti) {
      if (sentimenti === null || typeof sentimenti !== 'object') return;
      var valori = {};
      var metti = function (nome, valore) {
        var quale = SENTIMENTI[chiave(nome)];
        var f = forza(valore);
        if (quale && f !== null) valori[quale] = Math.max(valori[quale] || 0, f);
      };
      if (Array.isArray(sentimenti)) {
        sentimenti.forEach(function (voce) {
          if (typeof voce === 'string') metti(voce, 1);
          else if (Array.isArray(voce)) metti(voce[0], voce.length > 1 ? voce[1] : 1);
          else if (voce !== null && typeof voce === 'object') {
            var nome = voce.nome !== undefined ? voce.nome : voce.name;
            var valore = [voce.forza, voce.valore, voce.value, voce.strength].find(function (v) { return v !== undefined; });
            if (nome !== undefined) metti(nome, valore === undefined ? 1 : valore);
          }
        });
      } else {
        Object.keys(sentimenti).forEach(function (nome) { metti(nome, sentimenti[nome]); });
      }
      NOMI_SENTIMENTI.forEach(function (nome) {
        root.style.setProperty('--' + nome, String(valori[nome] || 0));
      });
    }),

    // An assistant message has arrived: `corpo` may name a body pose, `tipo` is its kind.
    arrivato: sicuro(function (corpo, tipo) {
      var reazione = (typeof tipo === 'string' && Object.prototype.hasOwnProperty.call(REAZIONI, tipo))
        ? REAZIONI[tipo] : REAZIONE_ALTRA;
      var posa = typeof corpo === 'string' && Object.prototype.hasOwnProperty.call(POSE, chiave(corpo))
        ? POSE[chiave(corpo)] : reazione.posa;
      clearTimeout(timerReazione);
      riavvia('data-reazione', reazione.segno);
      riavvia('data-posa', posa);
      reagisce = true;
      ritmo();
      timerReazione = setTimeout(function () {
        root.removeAttribute('data-reazione');
        root.removeAttribute('data-posa');
        reagisce = false;
        ritmo();
      }, DURATA_REAZIONE);
    }),

    // Where the pointer is in the window: x from 0 (left) to 1 (right), y from 0 (top) to 1 (bottom).
    // The mascot sits near the top centre, so that is where its eyes look from.
    guarda: sicuro(function (x, y) {
      x = numero(x);
      y = numero(y);
      if (x === null || y === null) return;
      var dx = Math.max(-1, Math.min(1, (x - 0.5) * 2.2));
      var dy = Math.max(-1, Math.min(1, (y - 0.2) * 1.6));
      pupille.style.transform = 'translate(' + (dx * 3.4).toFixed(2) + 'px, ' + (dy * 3).toFixed(2) + 'px)';
      sveglia();
    })
  };

  ritmo();
  window.lb = lb;
})();
