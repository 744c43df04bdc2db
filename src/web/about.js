'use strict';
// The About panel: open on a first visit until it is closed, which the
// browser remembers; the About button opens and closes it any time.
(() => {
  const panel = document.getElementById('about');
  const toggle = document.getElementById('about-button');
  const remembered = 'dicestudy.aboutClosed';
  const recall = () => {
    try {
      return localStorage.getItem(remembered) === 'yes';
    } catch {
      return false;
    }
  };
  const remember = () => {
    try {
      localStorage.setItem(remembered, 'yes');
    } catch {
      // Storage refused (a private window): the panel opens next time too.
    }
  };
  function show(open) {
    panel.hidden = !open;
    toggle.setAttribute('aria-expanded', String(open));
    // The screen's size follows the room the panel leaves it.
    window.dispatchEvent(new Event('resize'));
  }
  show(!recall());
  toggle.addEventListener('click', () => {
    if (panel.hidden) show(true);
    else {
      show(false);
      remember();
    }
  });
  const close = document.getElementById('about-close');
  close.addEventListener('click', () => {
    // Closed from the keyboard, the focus goes back to the About button; a
    // click leaves it where it was (the screen, mostly).
    const fromKeyboard = document.activeElement === close;
    show(false);
    remember();
    if (fromKeyboard) toggle.focus();
  });
})();
