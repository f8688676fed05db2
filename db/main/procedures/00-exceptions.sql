/* Exceptions raised by the procedures of the database. Each raise carries
   its own text naming the procedure and the offending value; the texts
   below are only the defaults. */

CREATE EXCEPTION E_BAD_ARGUMENT 'Недопустимый аргумент процедуры';
CREATE EXCEPTION E_NOT_FOUND 'Запись не найдена';
CREATE EXCEPTION E_NO_RIGHTS 'Недостаточно прав для выполнения операции';

/* The server checks the caller's right to raise an exception; without
   these grants an ordinary user would get a bare permission error from
   every procedure instead of its message. */
GRANT USAGE ON EXCEPTION E_BAD_ARGUMENT TO PUBLIC;
GRANT USAGE ON EXCEPTION E_NOT_FOUND TO PUBLIC;
GRANT USAGE ON EXCEPTION E_NO_RIGHTS TO PUBLIC;

COMMIT;
